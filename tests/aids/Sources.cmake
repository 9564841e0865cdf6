yf_add_test(aids_tests
  ${CMAKE_CURRENT_LIST_DIR}/AidsTest.cpp
)
