yf_add_test(tank_tests
  ${CMAKE_CURRENT_LIST_DIR}/TankControllerTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RaycastCalculateTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TrackTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RoadTankTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ShippedYardTest.cpp
)
