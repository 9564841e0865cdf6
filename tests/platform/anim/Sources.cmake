yf_add_test(anim_tests
  ${CMAKE_CURRENT_LIST_DIR}/AnimatorTest.cpp
)
