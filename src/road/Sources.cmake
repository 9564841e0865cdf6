list(APPEND YF_GAME_SOURCES
  src/road/RoadComponents.cpp
)
