#include "cli/GameRun.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>

#include "autoplay/SoakPlayer.h"
#include "cli/Commands.h"
#include "platform/content/DirectorySource.h"
#include "platform/engine/Analytics.h"
#include "platform/engine/Engine.h"
#include "platform/storage/IntStore.h"
#include "platform/storage/SqliteIntStore.h"
#include "sim/GameContent.h"
#include "sim/Replayer.h"
#include "sim/SimOutput.h"

namespace yf::app {

namespace {

bool WriteFile(const std::string& path, const std::string& text) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
    return static_cast<bool>(file.flush());
}

// A recording keeps its content folder as it was given; a relative one is looked for beside the
// recording first, so a recording moved with its content still finds it, then from here.
std::string RecordedContent(const std::string& recordingPath, const std::string& source) {
    namespace fs = std::filesystem;
    const fs::path given(source);
    if (given.is_absolute() || recordingPath == "<stdin>") return source;
    std::error_code ec;
    const fs::path beside = fs::path(recordingPath).parent_path() / given;
    if (!beside.parent_path().empty() && fs::is_directory(beside, ec)) return beside.lexically_normal().string();
    return source;
}

// A replay runs with the seed, frame duration and first level it was recorded with, on the same
// content.
std::optional<RunFault> ApplyReplay(RunSetup& setup, const GameContent& content) {
    if (!setup.replay) return std::nullopt;
    const Recording& rec = *setup.replay;
    if (rec.contentHash != content.hash)
        return RunFault{kExitUsage, setup.replayPath + ": the recording was made with other content (" +
                                        rec.contentSource + ", hash " + rec.contentHash + "); " + content.source +
                                        " has hash " + content.hash};
    setup.config.seed = rec.seed;
    setup.config.frameDuration = rec.frameDuration;
    setup.config.startLevel = rec.startLevel;
    setup.levelFlag = setup.replayPath + ": \"level\"";
    setup.config.screenSize = rec.screenSize;
    return std::nullopt;
}

}  // namespace

std::optional<RunFault> CheckStartLevel(const RunSetup& setup, const GameContent& content) {
    const bool untilLevel = setup.config.until && setup.config.until->kind == StopCondition::Kind::LEVEL;
    if (setup.config.startLevel == 0 && !untilLevel) return std::nullopt;
    const int count = LevelTemplateCount(*content.library);
    std::string has = count < 0 ? "the first scene has no level sequence"
                                : "the level list has " + std::to_string(count) +
                                      (count == 1 ? " template (0)" : " templates (0 to " + std::to_string(count - 1) + ")");
    if (setup.config.startLevel >= std::max(count, 1))
        return RunFault{kExitUsage, setup.levelFlag + " " + std::to_string(setup.config.startLevel) + ": " + has};
    // A condition no run can meet would only run to the time limit.
    if (untilLevel && setup.config.until->count >= count)
        return RunFault{kExitUsage, "--until " + setup.config.until->ToString() + ": " + has};
    return std::nullopt;
}

std::optional<RunFault> PrepareEngine(const RunSetup& setup, GameContent& content, Engine& engine, std::ostream& out,
                                      std::ostream& err) {
    if (setup.analyticsPath && *setup.analyticsPath == "-")
        engine.analytics().WriteTo(out);
    else if (setup.analyticsPath && !engine.analytics().OpenFile(*setup.analyticsPath))
        return RunFault{kExitUsage, "--analytics: cannot write '" + *setup.analyticsPath + "'"};
    if (setup.storePath) {
        // The store reports its own faults and falls back to memory: a damaged file never stops a
        // run. Another program's database is refused before the game touches it.
        // What it says while opening waits, so that a refusal is told once.
        struct Opening {
            bool done = false;
            std::vector<std::string> messages;
        };
        auto opening = std::make_shared<Opening>();
        auto report = [&err, opening](const std::string& message) {
            if (opening->done)
                err << message << '\n';
            else
                opening->messages.push_back(message);
        };
        auto store = std::make_unique<SqliteIntStore>(*setup.storePath, report);
        if (store->refused()) return RunFault{kExitUsage, "--store: " + *store->refused()};
        opening->done = true;
        for (const std::string& m : opening->messages) err << m << '\n';
        engine.SetStore(std::move(store));
    }
    content.library->InstallInto(engine);
    return std::nullopt;
}

namespace {

bool gLeaveToProcessEnd = false;

// The engine and content of the last run, left for the process's end. A plain pointer: no static
// destructor takes them apart at exit, and a leak checker still finds them reachable.
struct LeftRun {
    GameContent content;
    std::unique_ptr<Engine> engine;  // taken apart before the content, as in the run itself
};
LeftRun* gLeft = nullptr;

std::unique_ptr<SimPlayer> MakePlayer(const RunSetup& setup) {
    if (setup.replay) return std::make_unique<Replayer>(*setup.replay);
    if (setup.soak) return std::make_unique<SoakPlayer>(*setup.autoplay, setup.soakRestarts);
    if (setup.autoplay) return std::make_unique<Autoplayer>(*setup.autoplay);
    return nullptr;
}

// Compares a replay's end with the recording; true when it repeated the recorded run.
bool ReplayMatches(const RunSetup& setup, SimResult& result, std::ostream& err, std::string_view command) {
    const Recording& rec = *setup.replay;
    bool matches = rec.stateHash == result.stateHash && rec.frames == result.frames;
    result.extra["replay"] = {{"file", setup.replayPath}, {"matches", matches}};
    if (!matches)
        err << "yardfront " << command << ": " << setup.replayPath << ": the replay did not repeat the recorded run ("
            << result.frames << " frames with state hash " << result.stateHash << "; recorded " << rec.frames
            << " frames with " << rec.stateHash << ")\n";
    return matches;
}

}  // namespace

bool WriteRecording(const RunSetup& setup, const GameContent& content, const SimResult& result, std::ostream& out) {
    Recording rec;
    rec.contentSource = content.source;
    rec.contentHash = content.hash;
    rec.seed = setup.config.seed;
    rec.frameDuration = setup.config.frameDuration;
    rec.startLevel = setup.config.startLevel;
    rec.screenSize = setup.config.screenSize;
    rec.groups = result.input;
    rec.frames = result.frames;
    rec.stoppedBy = result.stoppedBy;
    rec.stateHash = result.stateHash;
    if (*setup.recordPath == "-") return static_cast<bool>((out << rec.ToText()).flush());
    return WriteFile(*setup.recordPath, rec.ToText());
}

namespace {

// Why a run that went through did not do what it was asked; nothing when it did.
std::optional<std::string> RunFailure(const RunSetup& setup, const SimResult& result) {
    if (!result.failedLines.empty()) {
        std::string lines;
        for (int line : result.failedLines) lines += (lines.empty() ? "" : ", ") + std::to_string(line);
        return "the script failed at " + std::string(result.failedLines.size() == 1 ? "line " : "lines ") + lines +
               " of " + setup.config.scriptName;
    }
    if (!result.playerSucceeded) {
        const bool solve = setup.autoplay && setup.autoplay->mode == AutoplaySettings::Mode::SOLVE;
        return std::string(solve ? "the solver did not win the level" : "the autoplayer did not win") +
               " (stopped by " + result.stoppedBy + ")";
    }
    return std::nullopt;
}

}  // namespace

void LeaveRunsToProcessEnd(bool leave) { gLeaveToProcessEnd = leave; }

RunOutput RunGame(RunSetup& setup, std::ostream& out, std::ostream& err, std::string_view command, bool printSummary) {
    // The last run goes before this one starts, where it would have gone had it not been left.
    delete gLeft;
    gLeft = nullptr;
    RunOutput output;
    auto fail = [&](const RunFault& fault) {
        err << "yardfront " << command << ": " << fault.message << '\n';
        output.status = fault.status;
        return output;
    };
    // A replay runs on the content it was recorded with, unless told otherwise.
    if (setup.replay && setup.contentDir.empty() && setup.replay->contentSource != "built-in") {
        setup.contentDir = RecordedContent(setup.replayPath, setup.replay->contentSource);
        // A recording can name any folder: only a content folder is walked, so a crafted one
        // cannot make the program read through /etc.
        if (std::string why; !DirectorySource::IsContentFolder(setup.contentDir, why))
            return fail({kExitUsage, setup.replayPath + ": \"content\" " + setup.replay->contentSource + ": " + why});
    }
    // Content first: a bad file stops the run before anything is written.
    GameContent content = LoadGameContent(setup.contentDir);
    if (!content.library) {
        for (const ContentError& fault : content.faults) err << fault.ToString() << '\n';
        output.status = kExitContent;
        return output;
    }
    if (content.library->sceneNames().empty()) return fail({kExitContent, "the content has no scene"});
    if (auto fault = ApplyReplay(setup, content)) return fail(*fault);
    if (auto fault = CheckStartLevel(setup, content)) return fail(*fault);

    auto enginePtr = std::make_unique<Engine>();
    Engine& engine = *enginePtr;
    if (auto fault = PrepareEngine(setup, content, engine, out, err)) return fail(*fault);
    // One output may take standard output; the summary then goes to standard error.
    std::ostream& summaryOut = setup.anyOutputToStdout() ? err : out;
    std::unique_ptr<std::ofstream> traceFile;
    std::ostream* trace = nullptr;
    if (setup.tracePath && *setup.tracePath == "-") {
        trace = &out;
    } else if (setup.tracePath) {
        traceFile = std::make_unique<std::ofstream>(*setup.tracePath, std::ios::binary | std::ios::trunc);
        if (!*traceFile) return fail({kExitUsage, "--trace: cannot write '" + *setup.tracePath + "'"});
        trace = traceFile.get();
    }

    std::unique_ptr<SimPlayer> player = MakePlayer(setup);
    // A stream without a buffer drops what it is given, so a long quiet run keeps nothing.
    std::ostream discard(nullptr);
    std::ostream& messages = setup.quiet ? discard : err;
    SimRunner runner(engine, std::move(setup.script), setup.config, messages, trace, player.get());
    SimResult result = runner.Run();

    const bool diverged = setup.replay && !ReplayMatches(setup, result, err, command);
    if (trace && !trace->flush()) return fail({kExitUsage, "--trace: writing '" + *setup.tracePath + "' failed"});
    if (!engine.analytics().writeOk())
        return fail({kExitUsage, "--analytics: writing '" + *setup.analyticsPath + "' failed"});
    if (setup.recordPath && !WriteRecording(setup, content, result, out))
        return fail({kExitUsage, "--record: writing '" + *setup.recordPath + "' failed"});
    if (printSummary) summaryOut << JsonLine(SummaryJson(result)) << '\n';
    std::optional<std::string> failure = RunFailure(setup, result);
    if (failure && printSummary) err << "yardfront " << command << ": " << *failure << '\n';
    output.result = std::move(result);
    if (diverged || failure) output.status = kExitFailed;
    if (gLeaveToProcessEnd) {
        // The store's database is closed now, as the engine's end would close it; nothing else
        // the engine holds has anything left to write (the trace and analytics are flushed).
        engine.SetStore(std::make_unique<MemoryIntStore>());
        gLeft = new LeftRun{std::move(content), std::move(enginePtr)};
    }
    return output;
}

}  // namespace yf::app
