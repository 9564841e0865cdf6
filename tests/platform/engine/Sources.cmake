yf_add_test(engine_tests
  ${CMAKE_CURRENT_LIST_DIR}/RoutineTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TwoEnginesTest.cpp
)
