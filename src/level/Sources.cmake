list(APPEND YF_GAME_SOURCES
  src/level/LevelComponents.cpp
)
