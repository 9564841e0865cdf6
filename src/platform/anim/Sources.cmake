list(APPEND YF_PLATFORM_SOURCES
  src/platform/anim/AnimatorController.cpp
  src/platform/anim/Animator.cpp
)
