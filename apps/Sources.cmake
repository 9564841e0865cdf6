# The pieces of the `yardfront` program, in a library so tests can drive them: cli/ parses the
# command line (one file per subcommand), sim/ runs the game headless, autoplay/ plays it.
add_library(yf_app STATIC
  apps/autoplay/Autoplayer.cpp
  apps/autoplay/LookAhead.cpp
  apps/autoplay/SoakPlayer.cpp
  apps/autoplay/Swipes.cpp
  apps/cli/Commands.cpp
  apps/cli/Flags.cpp
  apps/cli/GameRun.cpp
  apps/cli/LevelsCommand.cpp
  apps/cli/PlayCommand.cpp
  apps/cli/RunSetup.cpp
  apps/cli/SimCommand.cpp
  apps/cli/UsableProcessors.cpp
  apps/cli/ValidateCommand.cpp
  apps/sim/GameContent.cpp
  apps/sim/GameSnapshot.cpp
  apps/sim/InputFeed.cpp
  apps/sim/LevelView.cpp
  apps/sim/QuotedText.cpp
  apps/sim/Recording.cpp
  apps/sim/Replayer.cpp
  apps/sim/Script.cpp
  apps/sim/SimOutput.cpp
  apps/sim/SimRunner.cpp
  apps/sim/StateHash.cpp
  apps/sim/StopCondition.cpp
)
target_include_directories(yf_app PUBLIC apps)
target_link_libraries(yf_app PUBLIC yf_game)

# play/ is the window's game side (panels, the window as a player, test mode, benchmark): only
# the program links it, with the window library, so yf_app and its tests need no display.
add_library(yf_play STATIC
  apps/play/BenchDriver.cpp
  apps/play/PanelOverlay.cpp
  apps/play/TestDriver.cpp
  apps/play/WindowGame.cpp
  apps/play/WindowPlayer.cpp
)
target_link_libraries(yf_play PUBLIC yf_app yf_window)

# The headless program links no window library; `yardfront play` hands over to yardfront-window
# (apps/cli/WindowProgram.h), which is built with it.
add_executable(yardfront-window apps/play/WindowMain.cpp)
target_link_libraries(yardfront-window PRIVATE yf_play)
add_executable(yardfront apps/cli/main.cpp apps/cli/WindowProgram.cpp)
target_link_libraries(yardfront PRIVATE yf_app)
add_dependencies(yardfront yardfront-window)

# The shipped content is compiled in, so it is checked here, once per build, rather than at every
# start (LoadGameContent): a program whose shipped content has a fault is not kept.
add_custom_command(TARGET yardfront POST_BUILD
  COMMAND sh -c "faults=$(\"$0\" validate) || { printf '%s\\n' \"$faults\" >&2; rm -f \"$0\"; exit 1; }"
          $<TARGET_FILE:yardfront>
  COMMENT "Checking the shipped content"
  VERBATIM)
