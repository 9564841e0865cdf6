list(APPEND YF_PLATFORM_SOURCES
  src/platform/tween/TweenManager.cpp 
)
