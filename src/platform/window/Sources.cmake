# The window: its own library, so only the yardfront program links SDL, OpenGL and ImGui.
list(APPEND YF_WINDOW_SOURCES
  src/platform/window/LineBatch.cpp
  src/platform/window/ViewCamera.cpp
)
include(src/platform/window/editor/Sources.cmake)
