list(APPEND YF_PLATFORM_SOURCES
  src/platform/math/Quaternion.cpp
  src/platform/math/Random.cpp
)
