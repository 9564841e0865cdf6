list(APPEND YF_PLATFORM_SOURCES
  src/platform/input/InputSystem.cpp
  src/platform/input/Camera.cpp
)
