# The window: its own library, so only the yardfront program links SDL, OpenGL and ImGui.
list(APPEND YF_WINDOW_SOURCES
  src/platform/window/AnimatorPose.cpp
  src/platform/window/FrameClock.cpp
  src/platform/window/GameWindow.cpp
  src/platform/window/GlProgram.cpp
  src/platform/window/InputSink.cpp
  src/platform/window/LineBatch.cpp
  src/platform/window/PrimitiveMesh.cpp
  src/platform/window/Renderer.cpp
  src/platform/window/Screenshot.cpp
  src/platform/window/ViewCamera.cpp
  src/platform/window/Window.cpp
  src/platform/window/WindowInput.cpp
)
include(src/platform/window/editor/Sources.cmake)
