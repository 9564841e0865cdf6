#pragma once

#include <iosfwd>
#include <span>
#include <string>

namespace yf::app {

// Exit statuses of the program.
constexpr int kExitOk = 0;
// Content faults (validate, and sim or play before they run).
constexpr int kExitContent = 1;
// A bad command line or script.
constexpr int kExitUsage = 2;

// Runs `yardfront ARGS...` (args without the program name) and returns the exit status. `in`
// feeds `--script -`; the summary and validate's findings go to `out`, messages to `err`.
int RunYardfront(std::span<const std::string> args, std::istream& in, std::ostream& out, std::ostream& err);

}  // namespace yf::app
