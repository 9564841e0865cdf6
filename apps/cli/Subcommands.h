#pragma once

#include <iosfwd>
#include <span>
#include <string>

namespace yf::app {

// One function per subcommand: `args` without the program and command names; returns the exit
// status.
int SimCommand(std::span<const std::string> args, std::istream& in, std::ostream& out, std::ostream& err);
int PlayCommand(std::span<const std::string> args, std::istream& in, std::ostream& out, std::ostream& err);
int LevelsCommand(std::span<const std::string> args, std::ostream& out, std::ostream& err);
int ValidateCommand(std::span<const std::string> args, std::ostream& out, std::ostream& err);

}  // namespace yf::app
