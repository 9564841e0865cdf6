list(APPEND YF_PLATFORM_SOURCES
  src/platform/render/RenderComponents.cpp
)
