#include "Commands.h"

#include <array>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>

#include "Flags.h"
#include "GameContent.h"
#include "Script.h"
#include "SimOutput.h"
#include "SimRunner.h"
#include "platform/Analytics.h"
#include "platform/Engine.h"
#include "platform/storage/IntStore.h"
#include "platform/storage/SqliteIntStore.h"

namespace yf::app {

namespace {

constexpr std::string_view kUsage =
    "usage: yardfront COMMAND [FLAGS]\n"
    "\n"
    "commands:\n"
    "  play       play the game\n"
    "  sim        run the game headless under a script and print a JSON summary\n"
    "  validate   check content and list every fault\n"
    "\n"
    "yardfront COMMAND --help describes a command's flags.\n";

constexpr std::array<FlagSpec, 10> kSimFlags = {{
    {"--content", "DIR", "content folder (default: the content built into the program)"},
    {"--script", "FILE", "script of timed actions; - reads standard input"},
    {"--seed", "N", "seed of the engine's random numbers (default 1)"},
    {"--dt", "S", "frame duration in seconds (default 1/240)"},
    {"--seconds", "S", "stop after S seconds of game time (default: the script's quit, else 60)"},
    {"--until", "COND", "stop early: lost, won:N, status:NAME, level:N or panel:NAME"},
    {"--trace", "FILE", "write a JSON line per frame and per event"},
    {"--analytics", "FILE", "write the analytics reports as JSON lines"},
    {"--store", "FILE", "integer store file (default: in memory, so runs repeat)"},
    {"--quiet", "", "print no script messages on standard error"},
}};

constexpr std::array<FlagSpec, 3> kPlayFlags = {{
    {"--content", "DIR", "content folder (default: the content built into the program)"},
    {"--store", "FILE", "integer store file (default: the user's data folder)"},
    {"--seed", "N", "seed of the engine's random numbers (default 1)"},
}};

constexpr std::array<FlagSpec, 1> kValidateFlags = {{
    {"--content", "DIR", "content folder (default: the content built into the program)"},
}};

// Until the window exists, play runs the game headless as a player who presses Start would.
constexpr std::string_view kPlayScript =
    "0.5 press Start\n"
    "10 quit\n";

// Everything a sim or play run needs besides the content; filled from the flags.
struct RunSetup {
    SimConfig config;
    std::string contentDir;
    Script script;
    std::optional<std::string> tracePath;
    std::optional<std::string> analyticsPath;
    // Empty: in memory. Set: that file, or the default file for play when the string is empty.
    std::optional<std::string> storePath;
    bool quiet = false;
};

// Reads and parses the script; bad lines are all listed, as FILE:LINE: message.
Script LoadScript(const std::string& path, std::istream& in, std::string* name) {
    std::string text;
    if (path == "-") {
        *name = "<stdin>";
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } else {
        *name = path;
        std::error_code ec;
        if (std::filesystem::is_directory(path, ec)) throw UsageError("--script: '" + path + "' is a folder");
        std::ifstream file(path, std::ios::binary);
        if (!file) throw UsageError("--script: cannot read '" + path + "'");
        try {
            text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        } catch (const std::exception& e) {
            throw UsageError("--script: cannot read '" + path + "': " + e.what());
        }
        if (file.bad()) throw UsageError("--script: cannot read '" + path + "'");
    }
    ScriptParse parse = ParseScript(text);
    if (!parse.errors.empty()) {
        std::ostringstream all;
        for (size_t i = 0; i < parse.errors.size(); ++i)
            all << (i ? "\n" : "") << *name << ":" << parse.errors[i].line << ": " << parse.errors[i].message;
        throw UsageError(all.str());
    }
    return std::move(parse.script);
}

// Output files are checked with the flags but emptied only when the run starts, so a run that
// stops on bad content leaves an earlier trace as it was.
void CheckWritable(std::string_view flag, const std::string& path) {
    std::ofstream probe(path, std::ios::binary | std::ios::app);
    if (!probe) throw UsageError(std::string(flag) + ": cannot write '" + path + "'");
}

void ReadCommonFlags(const ParsedFlags& flags, RunSetup& setup) {
    if (const std::string* v = flags.Value("--content")) setup.contentDir = *v;
    if (const std::string* v = flags.Value("--seed")) setup.config.seed = ParseUnsignedFlag("--seed", *v);
    if (const std::string* v = flags.Value("--store")) setup.storePath = *v;
}

RunSetup ReadSimFlags(const ParsedFlags& flags, std::istream& in) {
    RunSetup setup;
    ReadCommonFlags(flags, setup);
    // Below 0.1 ms a minute of game time takes hundreds of thousands of frames; above 1 s a
    // frame skips whole timed steps of the game.
    if (const std::string* v = flags.Value("--dt"))
        setup.config.frameDuration = static_cast<float>(ParseNumberFlag("--dt", *v, 0.0001, 1.0));
    if (const std::string* v = flags.Value("--seconds"))
        setup.config.seconds = ParseNumberFlag("--seconds", *v, 0.0, 1e7);
    if (const std::string* v = flags.Value("--until")) {
        std::string why;
        setup.config.until = StopCondition::Parse(*v, &why);
        if (!setup.config.until) throw UsageError("--until: " + why);
    }
    if (const std::string* v = flags.Value("--script"))
        setup.script = LoadScript(*v, in, &setup.config.scriptName);
    if (const std::string* v = flags.Value("--trace")) {
        CheckWritable("--trace", *v);
        setup.tracePath = *v;
    }
    if (const std::string* v = flags.Value("--analytics")) {
        CheckWritable("--analytics", *v);
        setup.analyticsPath = *v;
    }
    setup.quiet = flags.Has("--quiet");
    return setup;
}

// Loads the content, builds the engine and runs; the summary goes to `out`.
int Run(RunSetup& setup, std::ostream& out, std::ostream& err, std::string_view command) {
    // Content first: a bad file stops the run before anything is written.
    GameContent content = LoadGameContent(setup.contentDir);
    if (!content.library) {
        for (const ContentError& fault : content.faults) err << fault.ToString() << '\n';
        return kExitContent;
    }
    if (content.library->sceneNames().empty()) {
        err << "yardfront " << command << ": the content has no scene\n";
        return kExitContent;
    }

    Engine engine;
    if (setup.analyticsPath && !engine.analytics().OpenFile(*setup.analyticsPath)) {
        err << "yardfront " << command << ": --analytics: cannot write '" << *setup.analyticsPath << "'\n";
        return kExitUsage;
    }
    if (setup.storePath) {
        // The store reports its own faults and falls back to memory: a bad file never stops a run.
        auto report = [&err](const std::string& message) { err << message << '\n'; };
        engine.SetStore(std::make_unique<SqliteIntStore>(*setup.storePath, report));
    }
    content.library->InstallInto(engine);
    std::unique_ptr<std::ofstream> trace;
    if (setup.tracePath) {
        trace = std::make_unique<std::ofstream>(*setup.tracePath, std::ios::binary | std::ios::trunc);
        if (!*trace) {
            err << "yardfront " << command << ": --trace: cannot write '" << *setup.tracePath << "'\n";
            return kExitUsage;
        }
    }

    std::ostringstream discard;
    std::ostream& messages = setup.quiet ? static_cast<std::ostream&>(discard) : err;
    SimRunner runner(engine, std::move(setup.script), setup.config, messages, trace.get());
    SimResult result = runner.Run();
    out << JsonLine(SummaryJson(result)) << '\n';
    if (trace && !trace->flush()) {
        err << "yardfront " << command << ": --trace: writing '" << *setup.tracePath << "' failed\n";
        return kExitUsage;
    }
    return kExitOk;
}

int Usage(std::string_view command, const UsageError& e, std::ostream& err) {
    err << "yardfront " << command << ": " << e.what() << "\n(yardfront " << command
        << " --help lists the flags)\n";
    return kExitUsage;
}

int Sim(std::span<const std::string> args, std::istream& in, std::ostream& out, std::ostream& err) {
    RunSetup setup;
    try {
        ParsedFlags flags = ParseFlags(args, kSimFlags);
        if (flags.help) {
            out << FlagUsage("yardfront sim [FLAGS]",
                             "Runs the game headless with a fixed frame duration and prints one JSON object:\n"
                             "status, panel, time, frames, levelsWon, levelIndex, objects, stoppedBy, reports.\n"
                             "Script format and examples: docs/sim.md.",
                             kSimFlags);
            return kExitOk;
        }
        setup = ReadSimFlags(flags, in);
    } catch (const UsageError& e) {
        return Usage("sim", e, err);
    }
    return Run(setup, out, err, "sim");
}

int Play(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
    RunSetup setup;
    try {
        ParsedFlags flags = ParseFlags(args, kPlayFlags);
        if (flags.help) {
            out << FlagUsage("yardfront play [FLAGS]",
                             "Plays the game. This build has no window yet: it runs the game headless, presses\n"
                             "Start after 0.5 s, stops after 10 s and prints the summary that sim prints.",
                             kPlayFlags);
            return kExitOk;
        }
        ReadCommonFlags(flags, setup);
    } catch (const UsageError& e) {
        return Usage("play", e, err);
    }
    // Play keeps the player's store; an empty path means the default file.
    if (!setup.storePath) setup.storePath = "";
    ScriptParse parse = ParseScript(kPlayScript);
    setup.script = std::move(parse.script);
    setup.config.scriptName = "play";
    err << "yardfront play: no window in this build; running the game headless\n";
    return Run(setup, out, err, "play");
}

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
