list(APPEND YF_PLATFORM_SOURCES
  src/platform/engine/Routine.cpp
  src/platform/engine/Engine.cpp
  src/platform/engine/Analytics.cpp
  src/platform/engine/EngineTypes.cpp
)
