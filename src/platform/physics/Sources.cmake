list(APPEND YF_PLATFORM_SOURCES
  src/platform/physics/PhysicsWorld.cpp
  src/platform/physics/PhysicsComponents.cpp
)
