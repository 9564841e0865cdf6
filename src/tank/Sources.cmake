list(APPEND YF_GAME_SOURCES
  src/tank/TankComponents.cpp
)
