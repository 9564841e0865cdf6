yf_add_test(scene_tests
  ${CMAKE_CURRENT_LIST_DIR}/SceneTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SceneOrderTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TransformTest.cpp
)
