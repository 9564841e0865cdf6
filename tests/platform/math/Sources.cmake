yf_add_test(math_tests
  ${CMAKE_CURRENT_LIST_DIR}/MathTest.cpp
)
