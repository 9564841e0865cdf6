list(APPEND YF_PLATFORM_SOURCES
  src/platform/tween/Ease.cpp
  src/platform/tween/ShakePath.cpp
  src/platform/tween/Tween.cpp
  src/platform/tween/TweenManager.cpp
)
