#pragma once

#include <iosfwd>
#include <span>
#include <string>

namespace yf::app {

// Exit statuses of the program.
constexpr int kExitOk = 0;
// The run or check failed: content faults (validate, and sim or play before they run), a lost or
// unfinished autoplay, an unsolved level, a script line that failed, a replay that did not repeat.
constexpr int kExitContent = 1;
constexpr int kExitFailed = 1;
// A bad command line, or input that cannot be read or used (a script, a recording, an output).
constexpr int kExitUsage = 2;

// Runs `yardfront ARGS...` (args without the program name) and returns the exit status. `in`
// feeds `--script -`; the summary and validate's findings go to `out`, messages to `err`.
int RunYardfront(std::span<const std::string> args, std::istream& in, std::ostream& out, std::ostream& err);

}  // namespace yf::app
