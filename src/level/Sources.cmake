list(APPEND YF_GAME_SOURCES
  src/level/Level.cpp
  src/level/LevelEndController.cpp
  src/level/LevelController.cpp
  src/level/SpawnController.cpp
  src/level/CameraFollow.cpp
)
