list(APPEND YF_PLATFORM_SOURCES
  src/platform/path/PathComponents.cpp
)
