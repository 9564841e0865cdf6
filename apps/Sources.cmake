# The pieces of the `yardfront` program, in a library so tests can drive them.
add_library(yf_app STATIC
  apps/Autoplayer.cpp
  apps/SoakPlayer.cpp
  apps/Commands.cpp
  apps/Flags.cpp
  apps/GameContent.cpp
  apps/GameSnapshot.cpp
  apps/InputFeed.cpp
  apps/LevelView.cpp
  apps/LookAhead.cpp
  apps/Recording.cpp
  apps/Replayer.cpp
  apps/Script.cpp
  apps/SimOutput.cpp
  apps/SimRunner.cpp
  apps/StopCondition.cpp
  apps/Swipes.cpp
)
target_include_directories(yf_app PUBLIC apps)
target_link_libraries(yf_app PUBLIC yf_game)

add_executable(yardfront apps/main.cpp)
target_link_libraries(yardfront PRIVATE yf_app)
