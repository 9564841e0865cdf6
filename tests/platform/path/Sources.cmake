yf_add_test(path_tests
  ${CMAKE_CURRENT_LIST_DIR}/PathTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PathFollowerTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PathProjectorTest.cpp
)
