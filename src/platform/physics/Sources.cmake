list(APPEND YF_PLATFORM_SOURCES
  src/platform/physics/PhysicsWorld.cpp
  src/platform/physics/ProxySync.cpp
  src/platform/physics/QueryTree.cpp
  src/platform/physics/ContactTracker.cpp
  src/platform/physics/BoxCapsuleOverlap.cpp
  src/platform/physics/PairTests.cpp
  src/platform/physics/DynamicsBridge.cpp
  src/platform/physics/BulletWorld.cpp
  src/platform/physics/ObstacleBroadphase.cpp
  src/platform/physics/Physics.cpp
  src/platform/physics/ColliderGeometry.cpp
  src/platform/physics/Collider.cpp
  src/platform/physics/BoxCollider.cpp
  src/platform/physics/SphereCollider.cpp
  src/platform/physics/CapsuleCollider.cpp
  src/platform/physics/Rigidbody.cpp
)
