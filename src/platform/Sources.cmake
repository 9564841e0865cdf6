list(APPEND YF_PLATFORM_SOURCES
  src/platform/math/Quaternion.cpp
  src/platform/Random.cpp
  src/platform/Routine.cpp
  src/platform/Engine.cpp
  src/platform/Analytics.cpp
  src/platform/scene/Component.cpp
  src/platform/scene/GameObject.cpp
  src/platform/scene/Transform.cpp
  src/platform/scene/Scene.cpp
)
