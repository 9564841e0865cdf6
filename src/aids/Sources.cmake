list(APPEND YF_GAME_SOURCES
  src/aids/Grid.cpp
  src/aids/GridManager.cpp
  src/aids/SizeElement.cpp
  src/aids/ParticleLifeTime.cpp
)
