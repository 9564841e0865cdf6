list(APPEND YF_GAME_SOURCES
  src/core/SingletonRuns.cpp
  src/core/GameStatus.cpp
  src/core/GameManager.cpp
  src/core/UIManager.cpp
  src/core/CameraManager.cpp
  src/core/Button.cpp
  src/core/Text.cpp
)
