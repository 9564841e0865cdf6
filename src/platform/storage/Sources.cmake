list(APPEND YF_PLATFORM_SOURCES
  src/platform/storage/SqliteIntStore.cpp
)
