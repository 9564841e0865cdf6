list(APPEND YF_PLATFORM_SOURCES
  src/platform/path/Spline.cpp
  src/platform/path/Path.cpp
  src/platform/path/PathFollower.cpp
  src/platform/path/PathProjector.cpp
)
