yf_add_test(tween_tests
  ${CMAKE_CURRENT_LIST_DIR}/TweenTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EaseTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TweenAllocationTest.cpp
)
