list(APPEND YF_GAME_SOURCES
  src/tank/TankController.cpp
  src/tank/TankFightController.cpp
  src/tank/RaycastCalculate.cpp
  src/tank/AccelerationCalculator.cpp
  src/tank/TankTrackMovement.cpp
  src/tank/Belt.cpp
  src/tank/BeltLanes.cpp
  src/tank/TrackBelt.cpp
)
