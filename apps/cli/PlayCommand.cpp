#include <array>
#include <iostream>

#include "cli/Commands.h"
#include "cli/GameRun.h"
#include "cli/Subcommands.h"

namespace yf::app {

namespace {

constexpr std::array<FlagSpec, 7> kPlayFlags = {{
    kContentFlag,
    {"--store", "FILE", "integer store file (default: the user's data folder)"},
    kSeedFlag,
    kDtFlag,
    {"--levels", "N", "levels the autoplayer wins before it stops (default 3)"},
    kJobsFlag,
    {"--quiet", "", "print no progress on standard error"},
}};

constexpr int kDefaultPlayLevels = 3;

}  // namespace

int PlayCommand(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
    RunSetup setup;
    AutoplaySettings autoplay;
    autoplay.levels = kDefaultPlayLevels;
    try {
        ParsedFlags flags = ParseFlags(args, kPlayFlags);
        if (flags.help) {
            out << FlagUsage("yardfront play [FLAGS]",
                             "Plays the game. This build has no window yet: the autoplayer plays the first\n"
                             "levels headless (three unless --levels says otherwise) and the summary that sim\n"
                             "prints comes out, with the swipes it made and the time of each level.",
                             kPlayFlags);
            return kExitOk;
        }
        ReadCommonFlags(flags, setup);
        autoplay.look = ReadLookFlags(flags);
        if (const std::string* v = flags.Value("--levels")) autoplay.levels = ParseCount("--levels", *v, 1, 100000);
        CheckOutputs(setup);
    } catch (const UsageError& e) {
        return Usage("play", e, err);
    }
    // Play keeps the player's store; an empty path means the default file.
    if (!setup.storePath) setup.storePath = "";
    setup.autoplay = autoplay;
    setup.config.scriptName = "play";
    if (!setup.quiet)
        err << "yardfront play: no window in this build; the autoplayer plays " << autoplay.levels
            << (autoplay.levels == 1 ? " level" : " levels") << " headless\n";
    return RunGame(setup, out, err, "play").status;
}

}  // namespace yf::app
