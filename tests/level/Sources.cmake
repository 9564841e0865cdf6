yf_add_test(level_tests
  ${CMAKE_CURRENT_LIST_DIR}/LevelTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LevelControllerTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SpawnControllerTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ShippedLevelsTest.cpp
)
