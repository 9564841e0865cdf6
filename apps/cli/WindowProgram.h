#pragma once

#include <string>

namespace yf::app {

// The window runs in a program of its own, yardfront-window beside this one: SDL, OpenGL and
// ImGui pull in some fifty shared libraries, which would otherwise be loaded, at a cost of about
// half the start-up time, by every headless run.
//
// Replaces this process with the window program, passing `argv` on unchanged (so flags, stdin and
// messages are exactly what `yardfront play` gives). Returns only when it cannot be started, with
// the reason.
std::string StartWindowProgram(char** argv);

}  // namespace yf::app
