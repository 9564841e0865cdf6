yf_add_test(core_tests
  ${CMAKE_CURRENT_LIST_DIR}/SingletonTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GameManagerTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ButtonTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CameraManagerTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SettingsTest.cpp
)
