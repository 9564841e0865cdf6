yf_add_test(road_tests
  ${CMAKE_CURRENT_LIST_DIR}/RoadControllerTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SoldierTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TankFightTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SoakTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RoadContentTest.cpp
)
