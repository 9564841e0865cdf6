# The editor view (F1): a layer of the window.
list(APPEND YF_WINDOW_SOURCES
  src/platform/window/editor/EditorDrawing.cpp
  src/platform/window/editor/EditorView.cpp
  src/platform/window/editor/HierarchyPanel.cpp
  src/platform/window/editor/InspectorPanel.cpp
  src/platform/window/editor/ObjectPicker.cpp
  src/platform/window/editor/OrbitCamera.cpp
  src/platform/window/editor/RendererBounds.cpp
  src/platform/window/editor/SettingsLister.cpp
  src/platform/window/editor/StatsPanel.cpp
)
