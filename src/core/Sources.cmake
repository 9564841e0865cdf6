list(APPEND YF_GAME_SOURCES
  src/core/GameComponents.cpp
  src/core/CoreComponents.cpp
)
