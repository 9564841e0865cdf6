/*
 * Turns the arguments of the headless run into a RunSetup and passes it to RunGame, whose status
 * becomes the exit status. Parsing goes by the flag table, which also supplies the help text.
 * ReadSimFlags then refuses contradictory flags, reads the values, loads a script or recording and
 * collects the output paths, while ReadAutoplayFlags fills in the settings of the three
 * self-playing modes. The order matters because later steps read what earlier ones stored in the
 * setup. A UsageError thrown on the way ends in the usage message, before any game is started.
 */
#include <array>
#include <iostream>

#include "cli/Commands.h"
#include "cli/GameRun.h"
#include "cli/Subcommands.h"

namespace yf::app {

namespace {

// The array size is written out by hand: an entry too many does not compile, but a size larger
// than the list leaves blank FlagSpecs at the end, so change both together. Switches such as
// --autoplay and --restarts have an empty value name and are queried with Has, not Value.
constexpr std::array<FlagSpec, 23> kSimFlags = {{
    kContentFlag,
    {"--script", "FILE", "script of timed actions; - reads standard input"},
    kSeedFlag,
    kDtFlag,
    {"--seconds", "S", "stop after S seconds of game time (default: the script's quit, else 60)"},
    {"--until", "COND", "stop early: lost, won:N, status:NAME, level:N or panel:NAME"},
    {"--level", "N", "play template N of the level list first (default 0)"},
    {"--trace", "FILE", "write a JSON line per frame and per event; - writes standard output"},
    {"--trace-changes", "", "write a frame line only when it differs from the one before"},
    {"--record", "FILE", "write the run's seed, frame duration, content and input, for --replay; - as --trace"},
    {"--replay", "FILE", "run a recording again, with its seed, frame duration, content and input"},
    {"--autoplay", "", "let the autoplayer play: it presses Start and swipes until it has won"},
    {"--levels", "N", "with --autoplay: levels to win (default: each template once)"},
    {"--solve", "N", "search the shortest swipe sequence that wins template N, then play it"},
    {"--soak", "N", "autoplay N levels in a row, counting the objects after each won level has gone"},
    {"--restarts", "", "with --soak: lose each level once, restart it, then win it"},
    {"--max-swipes", "N", "longest sequence searched (default 4 for --autoplay, 6 for --solve)"},
    {"--max-nodes", "N", "sequences tried per decision, or in all for --solve (default 400, 5000)"},
    kJobsFlag,
    kHorizonFlag,
    {"--analytics", "FILE", "write the analytics reports as JSON lines; - as --trace"},
    {"--store", "FILE", "integer store file (default: in memory, so runs repeat)"},
    {"--quiet", "", "print no script or player messages on standard error"},
}};

// Which flags go together, before any value is read.
void CheckSimCombinations(const ParsedFlags& flags) {
    // A recording supplies its own seed, frame duration, content and input, so a flag that would
    // set one of them again, or choose another player, conflicts with it. --soak is missing from
    // this list because its own loop below pairs it with --replay.
    for (std::string_view f : {"--script", "--seed", "--dt", "--level", "--seconds", "--until", "--autoplay", "--solve"})
        Excludes(flags, "--replay", f, "the recording holds the run");
    Excludes(flags, "--autoplay", "--script", "the autoplayer does the playing");
    Excludes(flags, "--solve", "--script", "the solver does the playing");
    Excludes(flags, "--autoplay", "--solve");
    for (std::string_view f : {"--script", "--replay", "--autoplay", "--solve"}) Excludes(flags, "--soak", f);
    // The checks from here on concern flags that mean nothing alone. --levels belongs to
    // --autoplay and not to --soak, which carries its own level count as its value.
    if (!flags.Has("--autoplay")) Requires(flags, "--levels", "--autoplay");
    if (!flags.Has("--trace")) Requires(flags, "--trace-changes", "--trace");
    if (!flags.Has("--soak")) Requires(flags, "--restarts", "--soak");
    // The search limits serve all three self-playing modes, so --soak lets them through as well.
    if (!flags.Has("--autoplay") && !flags.Has("--solve") && !flags.Has("--soak")) {
        for (std::string_view f : {"--max-swipes", "--max-nodes", "--jobs", "--horizon"})
            Requires(flags, f, "--autoplay or --solve");
    }
}

// Called when --autoplay, --solve or --soak is present. Besides returning the autoplay settings it
// writes to the setup: the start level for --solve and the soak switches for --soak. It expects
// --level to be in setup.config.startLevel already.
AutoplaySettings ReadAutoplayFlags(const ParsedFlags& flags, RunSetup& setup) {
    AutoplaySettings a;
    a.look = ReadLookFlags(flags);
    if (const std::string* v = flags.Value("--solve")) {
        a.mode = AutoplaySettings::Mode::SOLVE;
        int level = ParseCount("--solve", *v, 0, 1000000);
        // Giving both flags is fine as long as they agree: --solve 3 --level 3 passes, while
        // --solve 3 --level 2 is refused. Without the Has test, a plain --solve 3 would be
        // compared with the default start level and fail.
        if (flags.Has("--level") && level != setup.config.startLevel)
            throw UsageError("--solve " + *v + " and --level " + *flags.Value("--level") +
                             " name different levels (--solve N plays template N first)");
        setup.config.startLevel = level;
        setup.levelFlag = "--solve";
        // These wider limits replace the defaults before the --max flags are read further down, so
        // an explicit flag still wins: --solve 2 --max-nodes 200 searches up to 6 swipes and 200
        // sequences.
        a.maxSwipes = 6;
        a.maxNodes = 5000;
    }
    if (const std::string* v = flags.Value("--levels")) a.levels = ParseCount("--levels", *v, 1, 100000);
    // A soak run is an autoplay run with a.levels set from the flag's own value; the mode stays at
    // its default and the soak switches go into the setup.
    if (const std::string* v = flags.Value("--soak")) {
        a.levels = ParseCount("--soak", *v, 1, 100000);
        setup.soak = true;
        setup.soakRestarts = flags.Has("--restarts");
    }
    if (const std::string* v = flags.Value("--max-swipes")) a.maxSwipes = ParseCount("--max-swipes", *v, 1, 50);
    if (const std::string* v = flags.Value("--max-nodes")) a.maxNodes = ParseCount("--max-nodes", *v, 1, 10000000);
    return a;
}

// Reads every value into a fresh setup, or throws UsageError at the first one that cannot be used.
// `in` goes to both loaders, and since --script and --replay exclude each other, at most one of
// them can consume it.
RunSetup ReadSimFlags(const ParsedFlags& flags, std::istream& in) {
    CheckSimCombinations(flags);
    RunSetup setup;
    ReadCommonFlags(flags, setup);
    if (const std::string* v = flags.Value("--seconds"))
        setup.config.seconds = ParseNumberFlag("--seconds", *v, 0.0, 1e7);
    // Parse reports a bad condition by returning nothing and filling `why`, which is turned here
    // into the same exception as other flag faults.
    if (const std::string* v = flags.Value("--until")) {
        std::string why;
        setup.config.until = StopCondition::Parse(*v, &why);
        if (!setup.config.until) throw UsageError("--until: " + why);
    }
    // Has to come before ReadAutoplayFlags, which compares this level with the one named by
    // --solve and may then overwrite it.
    if (const std::string* v = flags.Value("--level")) setup.config.startLevel = ParseCount("--level", *v, 0, 1000000);
    if (flags.Has("--autoplay") || flags.Has("--solve") || flags.Has("--soak"))
        setup.autoplay = ReadAutoplayFlags(flags, setup);
    if (const std::string* v = flags.Value("--script")) {
        setup.script = LoadScript(*v, in, &setup.config.scriptName);
        setup.inputFiles.emplace_back("--script", *v);
    }
    if (const std::string* v = flags.Value("--replay")) {
        setup.replay = LoadRecording(*v, in, &setup.replayPath);
        setup.inputFiles.emplace_back("--replay", *v);
    }
    // Each flag is paired with the address of the optional path it fills. A path whose flag is
    // absent stays empty, and that emptiness is what the record setting below tests.
    for (auto [flag, path] : {std::pair{"--trace", &setup.tracePath}, std::pair{"--analytics", &setup.analyticsPath},
                              std::pair{"--record", &setup.recordPath}})
        if (const std::string* v = flags.Value(flag)) *path = *v;
    // Works from the setup alone, so the input files and the output paths must all have been
    // stored by now.
    CheckOutputs(setup);
    setup.config.traceChanges = flags.Has("--trace-changes");
    setup.config.record = setup.recordPath.has_value();
    return setup;
}

}  // namespace

// The try block covers reading the flags and not the run itself, so an exception from RunGame is
// not reported as a usage error. Help is answered before ReadSimFlags, so a contradictory
// combination does not keep the user from seeing it.
int SimCommand(std::span<const std::string> args, std::istream& in, std::ostream& out, std::ostream& err) {
    RunSetup setup;
    try {
        ParsedFlags flags = ParseFlags(args, kSimFlags);
        if (flags.help) {
            out << FlagUsage("yardfront sim [FLAGS]",
                             "Runs the game headless with a fixed frame duration and prints one JSON object:\n"
                             "status, panel, time, frames, levelsWon, levelIndex, objects, stoppedBy, outcome,\n"
                             "levelName, objectsByKind, stateHash, reports, and autoplay, solve or replay.\n"
                             "Scripts, the trace, recordings and the autoplayer: docs/sim.md.\n"
                             "Exit status: 0 done; 1 the run failed (a lost or unfinished autoplay, an\n"
                             "unsolved --solve, a script line that failed, a replay that did not repeat,\n"
                             "content faults); 2 bad flags or input that cannot be used.",
                             kSimFlags);
            return kExitOk;
        }
        setup = ReadSimFlags(flags, in);
    } catch (const UsageError& e) {
        return Usage("sim", e, err);
    }
    return RunGame(setup, out, err, "sim").status;
}

}  // namespace yf::app
