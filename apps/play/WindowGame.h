#pragma once

#include <ostream>

#include "play/PlaySettings.h"

namespace yf::app {

// `yardfront play`: opens the window and runs the game in it through the simulator's frame (the
// same fixed step, frame order and input feed), then prints the simulator's summary. Exit status
// 0 when the player quit, 1 without a display or on faulty content, 2 on unwritable files.
int PlayInWindow(PlaySettings& settings, std::ostream& out, std::ostream& err);

}  // namespace yf::app
