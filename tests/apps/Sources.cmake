yf_add_test(app_tests
  ${CMAKE_CURRENT_LIST_DIR}/autoplay/AutoplayTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cli/CommandsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cli/UsableProcessorsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sim/LevelViewTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sim/RecordingTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sim/ScriptTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ShippedLevelsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sim/SimRunnerTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sim/StateHashTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sim/GoldenRecordingsTest.cpp
)
target_link_libraries(app_tests PRIVATE yf_app)
if(YF_SANITIZE)
  # The sanitizer run lets the autoplayer win only the first shipped level: the others take the same
  # code paths on more tanks and would cost most of the run's time.
  target_compile_definitions(app_tests PRIVATE YF_SANITIZED_RUN=1)
endif()
# Its own program: the allocation counter replaces operator new for everything linked with it.
yf_add_test(allocation_tests ${CMAKE_CURRENT_LIST_DIR}/sim/SteadyFrameAllocationTest.cpp)
target_link_libraries(allocation_tests PRIVATE yf_app yf_allocation_counter)
