/*
 * Turns the argument list into one call of a subcommand and returns that call's result as the exit
 * status. The first argument picks the branch; the version and the general help are answered here,
 * and the remaining arguments go on unparsed, with the streams the subcommand needs. A standard
 * exception that escapes a subcommand ends here as a message and a failure status.
 */
#include "cli/Commands.h"

#include <exception>
#include <iostream>
#include <string_view>
#include <vector>

#include "cli/Subcommands.h"
#include "sim/Recording.h"

namespace yf::app {

namespace {

// Goes to `out` with status 0 when asked for, and to `err` with status 2 after a missing or
// unknown command. It is plain text, so a command added to the dispatch below needs its own line
// here.
constexpr std::string_view kUsage =
    "usage: yardfront COMMAND [FLAGS]\n"
    "\n"
    "       yardfront --version\n"
    "\n"
    "commands:\n"
    "  play       play the game\n"
    "  sim        run the game headless under a script, an autoplayer or a recording; print a JSON summary\n"
    "  levels     autoplay every level of the content and list its figures\n"
    "  validate   check content and list every fault\n"
    "\n"
    "yardfront COMMAND --help (or yardfront help COMMAND) describes a command's flags.\n"
    "\n"
    "exit status: 0 done as asked; 1 the run or check failed (content faults, a lost or unfinished\n"
    "autoplay, a level not won, an unsolved --solve, a script line that failed, a replay that did\n"
    "not repeat); 2 bad flags or input that cannot be used (unreadable or bad script or recording,\n"
    "an output that cannot be written or that is also an input). See docs/sim.md.\n";

// The program's own version; recordings carry their format's version on their own.
constexpr std::string_view kVersion = "0.1";

}  // namespace

int RunYardfront(std::span<const std::string> args, std::istream& in, std::ostream& out, std::ostream& err) {
    if (args.empty()) {
        err << kUsage;
        return kExitUsage;
    }
    std::string command = args[0];
    std::span<const std::string> rest = args.subspan(1);
    if (command == "--version") {
        out << "yardfront " << kVersion << " (recordings: version " << Recording::kVersion << ")\n";
        return kExitOk;
    }
    // "help COMMAND" is "COMMAND --help".
    const std::vector<std::string> helpArgs = {"--help"};
    // `help sim` becomes command `sim` with `--help` as its only argument, while a bare `help`
    // falls through to the general text. `rest` is only a view, so `helpArgs` must outlive the
    // subcommand call.
    if (command == "help" && !rest.empty()) {
        command = rest[0];
        rest = helpArgs;
    }
    if (command == "--help" || command == "-h" || command == "help") {
        out << kUsage;
        return kExitOk;
    }
    try {
        if (command == "sim") return SimCommand(rest, in, out, err);
        if (command == "play") return PlayCommand(rest, in, out, err);
        if (command == "levels") return LevelsCommand(rest, out, err);
        if (command == "validate") return ValidateCommand(rest, out, err);
    } catch (const std::exception& e) {
        // Every expected fault has its own message where it is found; this keeps an unforeseen one
        // from ending the program without a word.
        err << "yardfront " << command << ": stopped by an unexpected error: " << e.what() << '\n';
        return kExitContent;
    }
    // A misspelt name after `help` lands here too.
    err << "yardfront: unknown command '" << command << "'\n\n" << kUsage;
    return kExitUsage;
}

}  // namespace yf::app
