list(APPEND YF_PLATFORM_SOURCES
  src/platform/scene/Component.cpp
  src/platform/scene/GameObject.cpp
  src/platform/scene/Transform.cpp
  src/platform/scene/Scene.cpp
  src/platform/scene/SceneOrder.cpp
)
