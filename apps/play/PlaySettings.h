#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli/RunSetup.h"
#include "platform/window/Window.h"
#include "sim/Script.h"

namespace yf::app {

// A screenshot the test mode takes once game time reaches `time`.
struct TimedShot {
    double time = 0;
    std::string path;
};

// Everything `yardfront play` needs; filled from the flags.
struct PlaySettings {
    // Content, seed, store, first level, recording; the script stays empty (the window plays).
    RunSetup run;
    WindowSettings window;
    // Test mode: one logic step per rendered frame, no vsync, this script fed as window events.
    std::optional<Script> testScript;
    std::string testScriptName;
    std::vector<TimedShot> shots;
    // Objects whose screen points and colours go beside each test screenshot (NAME.json).
    std::vector<std::string> probes;
    std::optional<double> exitAfter;
    // Test mode: taps and swipes come as a finger on a touch screen instead of the mouse.
    bool touch = false;
    // The editor view is open from the first frame (F1 switches it either way), inspecting the
    // first object named `pick` once there is one.
    bool editor = false;
    std::string pick;
    // Benchmark: this many rendered frames on the largest level, then the figures.
    int benchFrames = 0;
};

// Runs the game in a window; the exit status. The yardfront program provides it; a program
// without the window leaves it unset.
using WindowRunner = int (*)(PlaySettings& settings, std::ostream& out, std::ostream& err);
void SetWindowRunner(WindowRunner runner);

}  // namespace yf::app
