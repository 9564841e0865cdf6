yf_add_test(engine_tests
  platform/SceneTest.cpp
  platform/RoutineTest.cpp
  platform/MathTest.cpp
)
