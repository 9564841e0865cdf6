list(APPEND YF_GAME_SOURCES
  src/road/RoadController.cpp
  src/road/SoldierUnit.cpp
  src/road/Soldier.cpp
)
