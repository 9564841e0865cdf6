yf_add_test(physics_tests
  ${CMAKE_CURRENT_LIST_DIR}/ColliderTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RaycastTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RayCacheTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TriggerTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RigidbodyTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PhysicsPartsTest.cpp
)
