yf_add_test(storage_tests
  ${CMAKE_CURRENT_LIST_DIR}/SqliteIntStoreTest.cpp
)
