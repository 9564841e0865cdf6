/*
 * Turns a command line into a run of the game and an exit status. RunYardfront picks the command
 * from the first argument, and each command parses the rest against its own flag table, answering
 * a UsageError with a message and kExitUsage. The sim, play and levels commands gather their
 * settings in a RunSetup, which Run consumes: it loads the content, applies a recording if there
 * is one, prepares the engine, picks a player, hands over to SimRunner and writes the results. The
 * levels command calls Run once per template with a new setup, while validate only loads the
 * content and lists its faults.
 */
#include "Commands.h"

#include <array>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>

#include <unistd.h>

#include "Autoplayer.h"
#include "Flags.h"
#include "GameContent.h"
#include "Recording.h"
#include "Replayer.h"
#include "SoakPlayer.h"
#include "Script.h"
#include "SimOutput.h"
#include "SimRunner.h"
#include "level/LevelController.h"
#include "platform/engine/Analytics.h"
#include "platform/engine/Engine.h"
#include "platform/storage/IntStore.h"
#include "platform/storage/SqliteIntStore.h"

namespace yf::app {

namespace {

// Goes to standard output with kExitOk when help is asked for, and to standard error with
// kExitUsage when the command is absent or unknown.
constexpr std::string_view kUsage =
    "usage: yardfront COMMAND [FLAGS]\n"
    "\n"
    "commands:\n"
    "  play       play the game\n"
    "  sim        run the game headless under a script, an autoplayer or a recording; print a JSON summary\n"
    "  levels     autoplay every level of the content and list its figures\n"
    "  validate   check content and list every fault\n"
    "\n"
    "yardfront COMMAND --help describes a command's flags.\n";

// These five specs are shared by several command tables, so a flag keeps one name and one help
// text everywhere. The defaults named in the help are not read from here; they have to be kept in
// step with the code by hand.
constexpr FlagSpec kContentFlag{"--content", "DIR", "content folder (default: the content built into the program)"};
constexpr FlagSpec kSeedFlag{"--seed", "N", "seed of the engine's random numbers (default 1)"};
constexpr FlagSpec kDtFlag{"--dt", "S", "frame duration in seconds (default 1/240)"};
constexpr FlagSpec kJobsFlag{"--jobs", "N", "look-ahead copies run at once (default: the processors, at most 8)"};
constexpr FlagSpec kHorizonFlag{"--horizon", "S", "seconds a look-ahead plays on after a decision (default 60)"};

// The same table goes to ParseFlags and to FlagUsage, so a new entry is both accepted and listed,
// but it has no effect until ReadSimFlags or ReadCommonFlags reads it. The array size must grow
// with the list: too many entries do not compile, while too few leave empty specs at the end.
constexpr std::array<FlagSpec, 22> kSimFlags = {{
    kContentFlag,
    {"--script", "FILE", "script of timed actions; - reads standard input"},
    kSeedFlag,
    kDtFlag,
    {"--seconds", "S", "stop after S seconds of game time (default: the script's quit, else 60)"},
    {"--until", "COND", "stop early: lost, won:N, status:NAME, level:N or panel:NAME"},
    {"--level", "N", "play template N of the level list first (default 0)"},
    {"--trace", "FILE", "write a JSON line per frame and per event"},
    {"--trace-changes", "", "write a frame line only when it differs from the one before"},
    {"--record", "FILE", "write the run's seed, frame duration, content and input, for --replay"},
    {"--replay", "FILE", "run a recording again, with its seed, frame duration, content and input"},
    {"--autoplay", "", "let the autoplayer play: it presses Start and swipes until it has won"},
    {"--levels", "N", "with --autoplay: levels to win (default: each template once)"},
    {"--solve", "N", "search the shortest swipe sequence that wins template N, then play it"},
    {"--soak", "N", "autoplay N levels in a row, counting the objects after each won level has gone"},
    {"--max-swipes", "N", "longest sequence searched (default 4 for --autoplay, 6 for --solve)"},
    {"--max-nodes", "N", "sequences tried per decision, or in all for --solve (default 400, 5000)"},
    kJobsFlag,
    kHorizonFlag,
    {"--analytics", "FILE", "write the analytics reports as JSON lines"},
    {"--store", "FILE", "integer store file (default: in memory, so runs repeat)"},
    {"--quiet", "", "print no script or player messages on standard error"},
}};

// The --store entry is written out here rather than shared, because leaving the flag out means the
// default file for play and memory for sim.
constexpr std::array<FlagSpec, 7> kPlayFlags = {{
    kContentFlag,
    {"--store", "FILE", "integer store file (default: the user's data folder)"},
    kSeedFlag,
    kDtFlag,
    {"--levels", "N", "levels the autoplayer wins before it stops (default 3)"},
    kJobsFlag,
    {"--quiet", "", "print no progress on standard error"},
}};

// There is no --store here, so Run leaves the engine's own store in place and one level's run
// writes nothing to a store file that a later one could read.
constexpr std::array<FlagSpec, 7> kLevelsFlags = {{
    kContentFlag,
    kSeedFlag,
    kDtFlag,
    kJobsFlag,
    kHorizonFlag,
    {"--markdown", "", "print a Markdown table instead of JSON"},
    {"--quiet", "", "print no progress on standard error"},
}};

constexpr std::array<FlagSpec, 1> kValidateFlags = {{kContentFlag}};

constexpr int kDefaultPlayLevels = 3;

// Everything a sim or play run needs besides the content; filled from the flags.
struct RunSetup {
    // Run overwrites the seed, frame duration and start level in here when a recording is
    // replayed, and later copies these same fields into a new recording.
    SimConfig config;
    std::string contentDir;
    Script script;
    // An unset path means that output is not written. ReadSimFlags stores a path only after
    // CheckWritable has accepted it.
    std::optional<std::string> tracePath;
    std::optional<std::string> analyticsPath;
    std::optional<std::string> recordPath;
    // Empty: in memory. Set: that file, or the default file for play when the string is empty.
    std::optional<std::string> storePath;
    bool quiet = false;
    // Set for --autoplay, --solve and --soak, and by the play and levels commands; unset means no
    // autoplayer is created.
    std::optional<AutoplaySettings> autoplay;
    // When true, autoplay must be set as well, since Run builds the soak player from those
    // settings without checking for them.
    bool soak = false;
    std::optional<Recording> replay;
    std::string replayPath;
};

// Gives the number of online processors, kept within 1 to 8: 4 stays 4 and 12 becomes 8. A failed
// sysconf call returns -1, which becomes 1.
int DefaultJobs() {
    long n = ::sysconf(_SC_NPROCESSORS_ONLN);
    return n < 1 ? 1 : n > 8 ? 8 : static_cast<int>(n);
}

// Returns the whole input as raw bytes and sets *name to what messages should call it, either the
// path or <stdin>. The name is set before anything can fail. The flag is used only to begin the
// error text, so one reader serves both --script and --replay.
std::string ReadInput(const std::string& flag, const std::string& path, std::istream& in, std::string* name) {
    std::string text;
    if (path == "-") {
        *name = "<stdin>";
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return text;
    }
    *name = path;
    std::error_code ec;
    // Opening a folder as a stream can succeed on some platforms and fail only on reading, so
    // folders get their own message first. With the error code overload a missing path does not
    // throw here; it yields false and is reported by the open below.
    if (std::filesystem::is_directory(path, ec)) throw UsageError(flag + ": '" + path + "' is a folder");
    std::ifstream file(path, std::ios::binary);
    if (!file) throw UsageError(flag + ": cannot read '" + path + "'");
    // The stream buffer may throw when a read fails. Turning that into a UsageError gives the user
    // the flag and the path instead of the general message for unexpected errors.
    try {
        text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    } catch (const std::exception& e) {
        throw UsageError(flag + ": cannot read '" + path + "': " + e.what());
    }
    if (file.bad()) throw UsageError(flag + ": cannot read '" + path + "'");
    return text;
}

// Reads and parses the script; bad lines are all listed, as FILE:LINE: message.
Script LoadScript(const std::string& path, std::istream& in, std::string* name) {
    std::string text = ReadInput("--script", path, in, name);
    ScriptParse parse = ParseScript(text);
    if (!parse.errors.empty()) {
        // The lines are joined with a newline between them and none at the end, because Usage adds
        // its own line break after the message.
        std::ostringstream all;
        for (size_t i = 0; i < parse.errors.size(); ++i)
            all << (i ? "\n" : "") << *name << ":" << parse.errors[i].line << ": " << parse.errors[i].message;
        throw UsageError(all.str());
    }
    // The script is a member of a local, so without the explicit move it would be copied.
    return std::move(parse.script);
}

// Works like LoadScript for a recording: every parse error is listed under the input's name in a
// single UsageError, so a damaged file can be mended in one go. A recording is returned only when
// the parse had no errors.
Recording LoadRecording(const std::string& path, std::istream& in, std::string* name) {
    std::string text = ReadInput("--replay", path, in, name);
    RecordingParse parse = ParseRecording(text);
    if (!parse.errors.empty()) {
        std::ostringstream all;
        for (size_t i = 0; i < parse.errors.size(); ++i)
            all << (i ? "\n" : "") << *name << ":" << parse.errors[i].line << ": " << parse.errors[i].message;
        throw UsageError(all.str());
    }
    return std::move(parse.recording);
}

// Output files are checked with the flags but emptied only when the run starts, so a run that
// stops on bad content leaves an earlier trace as it was.
void CheckWritable(std::string_view flag, const std::string& path) {
    // Append mode opens the file for writing without emptying it. A file that did not exist is
    // created by this, and stays behind empty if the run then stops early.
    std::ofstream probe(path, std::ios::binary | std::ios::app);
    if (!probe) throw UsageError(std::string(flag) + ": cannot write '" + path + "'");
}

// Parses an unsigned number and demands min <= value <= max, both ends included. The comparison is
// done in 64 bits before the cast, so max must itself fit an int; the largest limit passed in this
// code is 10000000. With limits 1 and 64, 64 is accepted while 0 and 65 throw.
int ParseCount(std::string_view flag, const std::string& text, uint64_t min, uint64_t max) {
    uint64_t v = ParseUnsignedFlag(flag, text);
    if (v < min || v > max)
        throw UsageError(std::string(flag) + ": " + text + " is out of range (" + std::to_string(min) + " to " +
                         std::to_string(max) + ")");
    return static_cast<int>(v);
}

// Each field is changed only when its flag is present, so the defaults of RunSetup and SimConfig
// hold otherwise. Sim, play and levels all call this; a flag that a command's table lacks is
// simply absent from its parsed flags.
void ReadCommonFlags(const ParsedFlags& flags, RunSetup& setup) {
    if (const std::string* v = flags.Value("--content")) setup.contentDir = *v;
    if (const std::string* v = flags.Value("--seed")) setup.config.seed = ParseUnsignedFlag("--seed", *v);
    if (const std::string* v = flags.Value("--store")) setup.storePath = *v;
    // Below 0.1 ms a minute of game time takes hundreds of thousands of frames; above 1 s a
    // frame skips whole timed steps of the game.
    if (const std::string* v = flags.Value("--dt"))
        setup.config.frameDuration = static_cast<float>(ParseNumberFlag("--dt", *v, 0.0001, 1.0));
    setup.quiet = flags.Has("--quiet");
}

// Starts from the LookSettings defaults and replaces jobs in every case, either with the processor
// count or with the flag. An explicit --jobs may go up to 64, beyond the 8 at which DefaultJobs
// stops.
LookSettings ReadLookFlags(const ParsedFlags& flags) {
    LookSettings look;
    look.jobs = DefaultJobs();
    if (const std::string* v = flags.Value("--jobs")) look.jobs = ParseCount("--jobs", *v, 1, 64);
    if (const std::string* v = flags.Value("--horizon")) look.horizon = ParseNumberFlag("--horizon", *v, 1, 3600);
    return look;
}

// Flags that only mean something together with another one.
void Requires(const ParsedFlags& flags, std::string_view flag, std::string_view needs) {
    // Throws whenever the flag is present and does not look for the needed one itself. The caller
    // must first make sure that the needed flag is missing.
    if (flags.Has(flag)) throw UsageError(std::string(flag) + " needs " + std::string(needs));
}

// Throws only when both flags are given; the reason is appended in brackets unless it is empty.
// The order of a and b affects the wording only.
void Excludes(const ParsedFlags& flags, std::string_view a, std::string_view b, std::string_view why = "") {
    if (flags.Has(a) && flags.Has(b))
        throw UsageError(std::string(a) + " cannot be used with " + std::string(b) +
                         (why.empty() ? "" : " (" + std::string(why) + ")"));
}

// Checks the combinations of flags first, then the values, then reads the script or recording, and
// probes the output files last. A wrong combination is therefore reported before standard input is
// read, and a bad script creates no output file.
RunSetup ReadSimFlags(const ParsedFlags& flags, std::istream& in) {
    // A recording brings its own seed, frame duration, start level and input, so a flag that sets
    // one of these or ends the run elsewhere would contradict it. The --content flag is left out
    // of the list because Run lets it name another folder, which must still match the recorded
    // hash.
    for (std::string_view f : {"--script", "--seed", "--dt", "--level", "--seconds", "--until", "--autoplay", "--solve"})
        Excludes(flags, "--replay", f, "the recording holds the run");
    Excludes(flags, "--autoplay", "--script", "the autoplayer does the playing");
    Excludes(flags, "--solve", "--script", "the solver does the playing");
    Excludes(flags, "--autoplay", "--solve");
    // A soak brings its own player and its own level count, so it stands alone. Since it excludes
    // --autoplay, the next check also rejects --levels beside it.
    for (std::string_view f : {"--script", "--replay", "--autoplay", "--solve"}) Excludes(flags, "--soak", f);
    if (!flags.Has("--autoplay")) Requires(flags, "--levels", "--autoplay");
    // The search flags are read only when one of these three modes is on, so giving them otherwise
    // is an error rather than being silently ignored.
    if (!flags.Has("--autoplay") && !flags.Has("--solve") && !flags.Has("--soak")) {
        for (std::string_view f : {"--max-swipes", "--max-nodes", "--jobs", "--horizon"})
            Requires(flags, f, "--autoplay or --solve");
    }

    RunSetup setup;
    ReadCommonFlags(flags, setup);
    if (const std::string* v = flags.Value("--seconds"))
        setup.config.seconds = ParseNumberFlag("--seconds", *v, 0.0, 1e7);
    if (const std::string* v = flags.Value("--until")) {
        std::string why;
        setup.config.until = StopCondition::Parse(*v, &why);
        // Parse returns an empty condition for text it cannot read and leaves the reason in why.
        if (!setup.config.until) throw UsageError("--until: " + why);
    }
    if (const std::string* v = flags.Value("--level")) setup.config.startLevel = ParseCount("--level", *v, 0, 1000000);
    // All three modes share one AutoplaySettings. The order inside matters: --solve puts in its
    // larger search limits first, and --max-swipes and --max-nodes are read afterwards so that an
    // explicit value wins.
    if (flags.Has("--autoplay") || flags.Has("--solve") || flags.Has("--soak")) {
        AutoplaySettings a;
        a.look = ReadLookFlags(flags);
        if (const std::string* v = flags.Value("--solve")) {
            a.mode = AutoplaySettings::Mode::SOLVE;
            int level = ParseCount("--solve", *v, 0, 1000000);
            // Repeating the same level is accepted: --solve 3 --level 3 runs, while --solve 3
            // --level 2 is refused. This needs startLevel to hold the value of --level already.
            if (flags.Has("--level") && level != setup.config.startLevel)
                throw UsageError("--solve " + *v + " and --level " + *flags.Value("--level") +
                                 " name different levels (--solve N plays template N first)");
            setup.config.startLevel = level;
            a.maxSwipes = 6;
            a.maxNodes = 5000;
        }
        if (const std::string* v = flags.Value("--levels")) a.levels = ParseCount("--levels", *v, 1, 100000);
        if (const std::string* v = flags.Value("--soak")) {
            // The soak length uses the same field as --levels; the soak flag is what makes Run
            // choose the other player.
            a.levels = ParseCount("--soak", *v, 1, 100000);
            setup.soak = true;
        }
        if (const std::string* v = flags.Value("--max-swipes")) a.maxSwipes = ParseCount("--max-swipes", *v, 1, 50);
        if (const std::string* v = flags.Value("--max-nodes")) a.maxNodes = ParseCount("--max-nodes", *v, 1, 10000000);
        setup.autoplay = a;
    }
    // The name under which the script was read goes into the config, where SimRunner puts it in
    // front of its messages about script lines.
    if (const std::string* v = flags.Value("--script"))
        setup.script = LoadScript(*v, in, &setup.config.scriptName);
    if (const std::string* v = flags.Value("--replay")) setup.replay = LoadRecording(*v, in, &setup.replayPath);
    // Pairs each output flag with the field that receives its path, so that all three are probed
    // in the same way.
    for (auto [flag, path] : {std::pair{"--trace", &setup.tracePath}, std::pair{"--analytics", &setup.analyticsPath},
                              std::pair{"--record", &setup.recordPath}}) {
        if (const std::string* v = flags.Value(flag)) {
            CheckWritable(flag, *v);
            *path = *v;
        }
    }
    setup.config.traceChanges = flags.Has("--trace-changes");
    // The config asks for recording only when there is a path to write it to; Run then takes the
    // input groups from the result.
    setup.config.record = setup.recordPath.has_value();
    return setup;
}

// Replaces the file's content and tells whether the write succeeded. The explicit flush matters,
// because a full disk may show up only when buffered data is written out, and the destructor could
// not report it.
bool WriteFile(const std::string& path, const std::string& text) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
    return static_cast<bool>(file.flush());
}

// What a run hands back to its command. The result stays empty when the run stopped early through
// fail; a replay that differed from its recording has both a result and a status other than
// kExitOk.
struct RunOutput {
    int status = kExitOk;
    std::optional<SimResult> result;
};

// Loads the content, builds the engine and runs; the summary goes to `out`.
RunOutput Run(RunSetup& setup, std::ostream& out, std::ostream& err, std::string_view command, bool printSummary = true) {
    RunOutput output;
    // Sets the status and returns a copy of output. The result is filled in only at the very end,
    // so every early exit through here returns without one.
    auto fail = [&](int status) {
        output.status = status;
        return output;
    };
    // A replay runs on the content it was recorded with, unless told otherwise.
    if (setup.replay && setup.contentDir.empty() && setup.replay->contentSource != "built-in")
        setup.contentDir = setup.replay->contentSource;
    // Content first: a bad file stops the run before anything is written.
    GameContent content = LoadGameContent(setup.contentDir);
    // An empty library means the content had faults. All of them are printed, not just the first.
    if (!content.library) {
        for (const ContentError& fault : content.faults) err << fault.ToString() << '\n';
        return fail(kExitContent);
    }
    // SimRunner starts by loading scene 0, so content without a scene has to be turned away here.
    if (content.library->sceneNames().empty()) {
        err << "yardfront " << command << ": the content has no scene\n";
        return fail(kExitContent);
    }
    if (setup.replay) {
        const Recording& rec = *setup.replay;
        // The hash decides, not the folder name: the same folder may have been edited since, and
        // another folder may hold identical content. With other content the recorded input would
        // act on a different game, so the run is refused before an engine exists.
        if (rec.contentHash != content.hash) {
            err << "yardfront " << command << ": " << setup.replayPath << ": the recording was made with other content ("
                << rec.contentSource << ", hash " << rec.contentHash << "); " << content.source << " has hash "
                << content.hash << "\n";
            return fail(kExitUsage);
        }
        // The recorded values go into the config itself, so that SimRunner uses them, and a
        // recording written during a replay carries them on.
        setup.config.seed = rec.seed;
        setup.config.frameDuration = rec.frameDuration;
        setup.config.startLevel = rec.startLevel;
    }
    // Level 0 is not checked, so content whose first scene has no level sequence can still run
    // when no level was asked for. With 3 templates, 2 is accepted and 3 is refused with the range
    // 0 to 2.
    if (setup.config.startLevel != 0) {
        const int count = LevelTemplateCount(*content.library);
        if (setup.config.startLevel >= count) {
            err << "yardfront " << command << ": --level " << setup.config.startLevel << ": "
                << (count < 0 ? "the first scene has no level sequence"
                              : "the level list has " + std::to_string(count) +
                                    (count == 1 ? " template (0)" : " templates (0 to " + std::to_string(count - 1) + ")"))
                << "\n";
            return fail(kExitUsage);
        }
    }

    // Declared after the content and before the trace and the player. Locals are destroyed in
    // reverse order, so the player goes first, then the engine, and the content library last.
    Engine engine;
    if (setup.analyticsPath && !engine.analytics().OpenFile(*setup.analyticsPath)) {
        err << "yardfront " << command << ": --analytics: cannot write '" << *setup.analyticsPath << "'\n";
        return fail(kExitUsage);
    }
    if (setup.storePath) {
        // The store reports its own faults and falls back to memory: a bad file never stops a run.
        auto report = [&err](const std::string& message) { err << message << '\n'; };
        engine.SetStore(std::make_unique<SqliteIntStore>(*setup.storePath, report));
    }
    // Must come before the runner starts, since the runner's first steps include loading a scene
    // from the engine.
    content.library->InstallInto(engine);
    std::unique_ptr<std::ofstream> trace;
    if (setup.tracePath) {
        // This is where an earlier trace is emptied, after content, recording and level have been
        // accepted.
        trace = std::make_unique<std::ofstream>(*setup.tracePath, std::ios::binary | std::ios::trunc);
        if (!*trace) {
            err << "yardfront " << command << ": --trace: cannot write '" << *setup.tracePath << "'\n";
            return fail(kExitUsage);
        }
    }

    // Stays null for a scripted run. A soak has autoplay set too, so its line must follow the
    // autoplayer's and replace that player. A replay cannot meet either one, because ReadSimFlags
    // excludes the combinations.
    std::unique_ptr<SimPlayer> player;
    if (setup.autoplay) player = std::make_unique<Autoplayer>(*setup.autoplay);
    if (setup.soak) player = std::make_unique<SoakPlayer>(*setup.autoplay);
    if (setup.replay) player = std::make_unique<Replayer>(*setup.replay);

    // Messages need a stream even when quiet, so they are written to a string that nobody reads.
    // Faults reported by Run itself still go to err.
    std::ostringstream discard;
    std::ostream& messages = setup.quiet ? static_cast<std::ostream&>(discard) : err;
    // The script is moved out of the setup here, so a setup serves for one run. The runner gets
    // plain pointers to the trace and the player, and both must live until it has finished.
    SimRunner runner(engine, std::move(setup.script), setup.config, messages, trace.get(), player.get());
    SimResult result = runner.Run();

    bool diverged = false;
    if (setup.replay) {
        const Recording& rec = *setup.replay;
        // The frame count is compared as well as the state hash, so a run that stopped at another
        // moment counts as different even if its hash agrees.
        diverged = rec.stateHash != result.stateHash || rec.frames != result.frames;
        result.extra["replay"] = {{"file", setup.replayPath}, {"matches", !diverged}};
        if (diverged)
            err << "yardfront " << command << ": " << setup.replayPath << ": the replay did not repeat the recorded run ("
                << result.frames << " frames with state hash " << result.stateHash << "; recorded " << rec.frames
                << " frames with " << rec.stateHash << ")\n";
    }
    // The summary is printed even when a replay differed, because its figures help to find out
    // where. The levels command turns it off and reads the returned result instead.
    if (printSummary) out << JsonLine(SummaryJson(result)) << '\n';
    // Flushing here brings out write errors that buffering had held back, such as a disk that
    // filled up during the run.
    if (trace && !trace->flush()) {
        err << "yardfront " << command << ": --trace: writing '" << *setup.tracePath << "' failed\n";
        return fail(kExitUsage);
    }
    // Built from the config and content that were really used, so defaults are recorded as actual
    // values and the replay does not depend on them.
    if (setup.recordPath) {
        Recording rec;
        rec.contentSource = content.source;
        rec.contentHash = content.hash;
        rec.seed = setup.config.seed;
        rec.frameDuration = setup.config.frameDuration;
        rec.startLevel = setup.config.startLevel;
        rec.groups = result.input;
        rec.frames = result.frames;
        rec.stoppedBy = result.stoppedBy;
        rec.stateHash = result.stateHash;
        if (!WriteFile(*setup.recordPath, rec.ToText())) {
            err << "yardfront " << command << ": --record: writing '" << *setup.recordPath << "' failed\n";
            return fail(kExitUsage);
        }
    }
    // Moved only now, after the summary, the comparison and the recording have read it.
    output.result = std::move(result);
    // The differing status is set last, so a replay that did not match still writes its trace and
    // recording in full.
    if (diverged) output.status = kExitContent;
    return output;
}

// Reports a wrong command line on err and returns the status for it, so a catch block can return
// the call directly. The message may span several lines when a script or recording had many
// errors.
int Usage(std::string_view command, const UsageError& e, std::ostream& err) {
    err << "yardfront " << command << ": " << e.what() << "\n(yardfront " << command
        << " --help lists the flags)\n";
    return kExitUsage;
}

// Only flag reading sits inside the try block. Faults that Run finds are reported there and come
// back as a status, while other exceptions travel on to RunYardfront.
int Sim(std::span<const std::string> args, std::istream& in, std::ostream& out, std::ostream& err) {
    RunSetup setup;
    try {
        ParsedFlags flags = ParseFlags(args, kSimFlags);
        if (flags.help) {
            out << FlagUsage("yardfront sim [FLAGS]",
                             "Runs the game headless with a fixed frame duration and prints one JSON object:\n"
                             "status, panel, time, frames, levelsWon, levelIndex, objects, stoppedBy, outcome,\n"
                             "levelName, objectsByKind, stateHash, reports, and autoplay, solve or replay.\n"
                             "Scripts, the trace, recordings and the autoplayer: docs/sim.md.",
                             kSimFlags);
            return kExitOk;
        }
        setup = ReadSimFlags(flags, in);
    } catch (const UsageError& e) {
        return Usage("sim", e, err);
    }
    return Run(setup, out, err, "sim").status;
}

// Drives the same Run as sim, with an autoplayer in place of a script and a store that is kept
// between runs. The level count starts at kDefaultPlayLevels, which --levels may replace.
int Play(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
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
    } catch (const UsageError& e) {
        return Usage("play", e, err);
    }
    // Play keeps the player's store; an empty path means the default file.
    if (!setup.storePath) setup.storePath = "";
    setup.autoplay = autoplay;
    setup.config.scriptName = "play";
    err << "yardfront play: no window in this build; the autoplayer plays " << autoplay.levels << " levels headless\n";
    return Run(setup, out, err, "play").status;
}

// Plays each template in its own Run and collects one row per level, then prints the rows as JSON
// or as a table. Nothing reaches out until all levels have run, so a failure partway leaves no
// half-finished list.
int Levels(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
    RunSetup base;
    AutoplaySettings autoplay;
    // One level per run: the template under test is the start level, and the autoplayer stops
    // after it.
    autoplay.levels = 1;
    bool markdown = false;
    try {
        ParsedFlags flags = ParseFlags(args, kLevelsFlags);
        if (flags.help) {
            out << FlagUsage("yardfront levels [FLAGS]",
                             "Lets the autoplayer play each template of the level list, first in its own run,\n"
                             "and prints per level: its name, tanks, soldier units, whether the autoplayer won,\n"
                             "its time and its swipes. JSON by default; --markdown gives the table of\n"
                             "docs/levels.md.",
                             kLevelsFlags);
            return kExitOk;
        }
        ReadCommonFlags(flags, base);
        autoplay.look = ReadLookFlags(flags);
        markdown = flags.Has("--markdown");
    } catch (const UsageError& e) {
        return Usage("levels", e, err);
    }
    // Loaded here only to count the templates; Run loads the content again for each level.
    GameContent content = LoadGameContent(base.contentDir);
    if (!content.library) {
        for (const ContentError& fault : content.faults) err << fault.ToString() << '\n';
        return kExitContent;
    }
    const int count = LevelTemplateCount(*content.library);
    if (count < 1) {
        err << "yardfront levels: the first scene has no level sequence\n";
        return kExitContent;
    }

    nlohmann::ordered_json rows = nlohmann::ordered_json::array();
    for (int i = 0; i < count; ++i) {
        // A new copy for each level, because Run changes its setup and moves the script out of it.
        RunSetup setup = base;
        setup.config.startLevel = i;
        setup.autoplay = autoplay;
        std::ostringstream none;
        RunOutput run = Run(setup, none, err, "levels", false);
        // A run without a result ends the whole command with that run's status; its message is
        // already on err. A level the autoplayer did not win is no such failure and gets a row
        // below.
        if (run.status != kExitOk || !run.result) return run.status;
        const nlohmann::ordered_json& a = run.result->extra["autoplay"];
        nlohmann::ordered_json row;
        row["level"] = i;
        row["name"] = run.result->game.level.templateName;
        // These values stand when the autoplayer reported no level at all, so each row has the
        // same keys and the table code can read them without checking.
        row["tanks"] = 0;
        row["units"] = 0;
        row["won"] = false;
        row["time"] = nullptr;
        row["swipes"] = 0;
        if (!a["levels"].empty()) {
            const auto& l = a["levels"][0];
            row["name"] = l["name"];
            row["tanks"] = l["tanks"];
            row["units"] = l["units"];
            row["won"] = l["won"];
            // The time stays null when the report has none, which JSON output shows as it is.
            if (l.contains("time")) row["time"] = l["time"];
            row["swipes"] = l["swipes"].size();
        }
        rows.push_back(std::move(row));
    }
    if (!markdown) {
        nlohmann::ordered_json j;
        j["levels"] = std::move(rows);
        out << JsonLine(j) << '\n';
        return kExitOk;
    }
    out << "| level | name | tanks | soldier units | autoplay time (s) | autoplay swipes |\n"
        << "| ---: | --- | ---: | ---: | ---: | ---: |\n";
    for (const auto& r : rows) {
        std::ostringstream time;
        // The time is read as a number only for a won level, since it may be null for the others.
        // A time of 12.345678 is printed as 12.35.
        if (!r["won"].get<bool>())
            time << "not won";
        else
            time << std::fixed << std::setprecision(2) << r["time"].get<double>();
        out << "| " << r["level"].get<int>() << " | " << r["name"].get<std::string>() << " | " << r["tanks"].get<int>()
            << " | " << r["units"].get<int>() << " | " << time.str() << " | " << r["swipes"].get<size_t>() << " |\n";
    }
    return kExitOk;
}

// Here the faults are the answer asked for, so they go to out, whereas the commands that run the
// game send them to err. Nothing is played and no engine is created.
int Validate(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
    std::string dir;
    try {
        ParsedFlags flags = ParseFlags(args, kValidateFlags);
        if (flags.help) {
            out << FlagUsage("yardfront validate [FLAGS]",
                             "Loads the content, checks everything and prints each fault on its own line\n"
                             "(file: /json/path: fault). Exit status 1 when there is any.",
                             kValidateFlags);
            return kExitOk;
        }
        if (const std::string* v = flags.Value("--content")) dir = *v;
    } catch (const UsageError& e) {
        return Usage("validate", e, err);
    }
    GameContent content = LoadGameContent(dir);
    for (const ContentError& fault : content.faults) out << fault.ToString() << '\n';
    if (!content.library) return kExitContent;
    std::string where = dir.empty() ? "built-in content" : dir;
    size_t scenes = content.library->sceneNames().size();
    // Loading can succeed without any scene, but Run would refuse such content, so it fails here
    // too.
    if (scenes == 0) {
        out << where << ": no scene\n";
        return kExitContent;
    }
    size_t templates = content.library->templateNames().size();
    out << "ok: " << where << ", " << scenes << (scenes == 1 ? " scene, " : " scenes, ") << templates
        << (templates == 1 ? " template" : " templates") << '\n';
    return kExitOk;
}

}  // namespace

// Expects the arguments without the program name, so args[0] is the command. The streams are
// passed in rather than taken from the global ones, which lets a caller feed input and capture
// output. The result is the exit status.
int RunYardfront(std::span<const std::string> args, std::istream& in, std::ostream& out, std::ostream& err) {
    if (args.empty()) {
        err << kUsage;
        return kExitUsage;
    }
    const std::string& command = args[0];
    std::span<const std::string> rest = args.subspan(1);
    if (command == "--help" || command == "-h" || command == "help") {
        out << kUsage;
        return kExitOk;
    }
    try {
        if (command == "sim") return Sim(rest, in, out, err);
        if (command == "play") return Play(rest, out, err);
        if (command == "levels") return Levels(rest, out, err);
        if (command == "validate") return Validate(rest, out, err);
    } catch (const std::exception& e) {
        // Every expected fault has its own message above; this keeps an unforeseen one from
        // ending the program without a word.
        err << "yardfront " << command << ": stopped by an unexpected error: " << e.what() << '\n';
        return kExitContent;
    }
    err << "yardfront: unknown command '" << command << "'\n\n" << kUsage;
    return kExitUsage;
}

}  // namespace yf::app
