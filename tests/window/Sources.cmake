# The window's clock, screen mapping and poses (headless), and the yardfront program's window run
# under a display, checked by its frames and state.
yf_add_test(window_tests
  ${CMAKE_CURRENT_LIST_DIR}/WindowPartsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WindowRun.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WindowTest.cpp
)
target_link_libraries(window_tests PRIVATE yf_window PkgConfig::STB)
target_compile_definitions(window_tests PRIVATE YF_YARDFRONT="$<TARGET_FILE:yardfront>")
add_dependencies(window_tests yardfront)
if(YF_SANITIZE)
  target_compile_definitions(window_tests PRIVATE YF_SANITIZED_RUN=1)
endif()
