yf_add_test(input_tests
  ${CMAKE_CURRENT_LIST_DIR}/InputTest.cpp
)
