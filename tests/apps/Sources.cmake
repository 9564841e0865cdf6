yf_add_test(app_tests
  ${CMAKE_CURRENT_LIST_DIR}/AutoplayTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CommandsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RecordingTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ScriptTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ShippedLevelsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SimRunnerTest.cpp
)
target_link_libraries(app_tests PRIVATE yf_app)
