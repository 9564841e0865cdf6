list(APPEND YF_GAME_SOURCES
  src/aids/AidsComponents.cpp
)
