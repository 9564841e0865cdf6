yf_add_test(editor_tests
  ${CMAKE_CURRENT_LIST_DIR}/EditorDrawingTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EditorViewTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ObjectPickerTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OrbitCameraTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SettingsListerTest.cpp
)
# The editor's pieces that need no display: it links the window library but opens no window.
target_link_libraries(editor_tests PRIVATE yf_window)
