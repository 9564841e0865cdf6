list(APPEND YF_GAME_SOURCES
  src/game/GameTypes.cpp
)
