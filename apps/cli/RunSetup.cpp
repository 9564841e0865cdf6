/*
 * Shared groundwork for the subcommands: it reads common flags into a RunSetup, loads scripts and
 * recordings, and vets output paths before a run writes to them. Faults in what the user typed or
 * named are thrown as UsageError, which a command catches and passes to Usage for the message and
 * exit status. CheckOutputs works on a filled RunSetup, so it belongs after the flag readers. It
 * compares paths first and probes files last, since a probe can create a file.
 */
#include "cli/RunSetup.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>


#include "cli/Commands.h"
#include "cli/UsableProcessors.h"

namespace yf::app {

namespace {

// More copies at once than this gain little: a decision has a handful of candidates.
int DefaultJobs() { return std::min(UsableProcessors(), 8); }

// Gives one line per error with no newline after the last, such as "a.txt:3: ..." followed by
// "a.txt:7: ...", so that it fits as the text of a single UsageError. Any list whose items have a
// line and a message will do.
template <class Errors>
std::string ListErrors(const std::string& name, const Errors& errors) {
    std::ostringstream all;
    for (size_t i = 0; i < errors.size(); ++i)
        all << (i ? "\n" : "") << name << ":" << errors[i].line << ": " << errors[i].message;
    return all.str();
}

}  // namespace

// `name` must not be null. It is set before the file is opened, so it holds the path even when
// reading then fails.
std::string ReadInput(const std::string& flag, const std::string& path, std::istream& in, std::string* name) {
    std::string text;
    if (path == "-") {
        *name = "<stdin>";
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return text;
    }
    *name = path;
    std::error_code ec;
    // Some platforms let a folder be opened as a stream and fail only on reading, so it is named
    // as a folder up front.
    if (std::filesystem::is_directory(path, ec)) throw UsageError(flag + ": '" + path + "' is a folder");
    std::ifstream file(path, std::ios::binary);
    if (!file) throw UsageError(flag + ": cannot read '" + path + "'");
    // The iterators read the stream's buffer directly, so an exception from the buffer arrives
    // here instead of becoming a state of `file`. It is turned into a usage fault that names the
    // flag and path.
    try {
        text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    } catch (const std::exception& e) {
        throw UsageError(flag + ": cannot read '" + path + "': " + e.what());
    }
    if (file.bad()) throw UsageError(flag + ": cannot read '" + path + "'");
    return text;
}

Script LoadScript(const std::string& path, std::istream& in, std::string* name) {
    ScriptParse parse = ParseScript(ReadInput("--script", path, in, name));
    // ReadInput has filled *name by now, so each listed error can start with it.
    if (!parse.errors.empty()) throw UsageError(ListErrors(*name, parse.errors));
    // The move is needed because a member of a local is not moved on return by itself; without it
    // the script would be copied.
    return std::move(parse.script);
}

Recording LoadRecording(const std::string& path, std::istream& in, std::string* name) {
    RecordingParse parse = ParseRecording(ReadInput("--replay", path, in, name));
    if (!parse.errors.empty()) throw UsageError(ListErrors(*name, parse.errors));
    return std::move(parse.recording);
}

// Throws unless `path` can be opened for writing. A bare name such as "a.json" has an empty parent
// path and means the current folder, so the folder test is skipped for it.
void CheckWritable(std::string_view flag, const std::string& path) {
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (!folder.empty() && !std::filesystem::is_directory(folder, ec))
        throw UsageError(std::string(flag) + ": cannot write '" + path + "': there is no folder '" + folder.string() +
                         "'");
    if (std::filesystem::is_directory(path, ec)) throw UsageError(std::string(flag) + ": '" + path + "' is a folder");
    // Append mode leaves the content of an existing file alone, where a plain open would empty it.
    // If there is no such file, the probe creates an empty one.
    std::ofstream probe(path, std::ios::binary | std::ios::app);
    if (!probe) throw UsageError(std::string(flag) + ": cannot write '" + path + "'");
}

// The store is left out because CheckOutputs refuses "-" for it.
bool RunSetup::anyOutputToStdout() const {
    for (const auto* p : {&tracePath, &analyticsPath, &recordPath})
        if (*p && **p == "-") return true;
    return false;
}

namespace {

// The same file, through links, relative paths or "..": two existing paths by their inode, else
// by the resolved path.
bool SameFile(const std::string& a, const std::string& b) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // With the error code, a path that does not exist yields false instead of an exception, and
    // the comparison goes on to the resolved paths.
    if (fs::equivalent(a, b, ec)) return true;
    // weakly_canonical resolves the part of the path that exists and tidies the rest, so an output
    // not yet written can still be compared.
    fs::path ra = fs::weakly_canonical(fs::absolute(a, ec), ec);
    fs::path rb = fs::weakly_canonical(fs::absolute(b, ec), ec);
    // Two paths that both failed to resolve are empty and would compare equal, hence the first
    // test.
    return !ra.empty() && ra == rb;
}

// Whether `path` is inside the folder `dir`, after resolving links.
bool InsideFolder(const std::string& path, const std::string& dir) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path p = fs::weakly_canonical(fs::absolute(path, ec), ec);
    const fs::path d = fs::weakly_canonical(fs::absolute(dir, ec), ec);
    if (p.empty() || d.empty()) return false;
    auto [end, rest] = std::mismatch(d.begin(), d.end(), p.begin(), p.end());
    return end == d.end() && rest != p.end();
}

}  // namespace

// Goes in rising order of effect: standard output clashes, then clashes between files, then the
// file system probes. A refused combination therefore leaves no new empty file behind.
void CheckOutputs(const RunSetup& setup) {
    std::vector<std::pair<std::string, std::string>> outputs;
    // Outputs that are unset or empty are dropped here; an empty store path stands for the default
    // file and has nothing to compare.
    for (auto [flag, path] : {std::pair{"--trace", &setup.tracePath}, std::pair{"--analytics", &setup.analyticsPath},
                              std::pair{"--record", &setup.recordPath}, std::pair{"--store", &setup.storePath}})
        if (*path && !(*path)->empty()) outputs.emplace_back(flag, **path);
    std::string toStdout;
    for (const auto& [flag, path] : outputs) {
        if (path != "-") continue;
        if (flag == "--store") throw UsageError("--store: '-' cannot be standard output (the store is a database file)");
        if (!toStdout.empty())
            throw UsageError(toStdout + " - and " + flag + " - both name standard output (at most one output may)");
        // Remembers the first flag that took standard output, so that a second one can be reported
        // together with it.
        toStdout = flag;
    }
    for (size_t i = 0; i < outputs.size(); ++i) {
        const auto& [flag, path] = outputs[i];
        if (path == "-") continue;
        // The content is read file by file: a file written into its folder would become part of it.
        if (!setup.contentDir.empty() && InsideFolder(path, setup.contentDir))
            throw UsageError(flag + " " + path + " is inside the content folder " + setup.contentDir +
                             " that --content reads");
        for (const auto& [inFlag, inPath] : setup.inputFiles)
            if (inPath != "-" && SameFile(path, inPath))
                throw UsageError(flag + " " + path + " is the file that " + inFlag + " reads (" + inPath +
                                 "); writing it would lose it");
        // Looking only at earlier entries compares each pair once. With a trace "a" and a
        // recording "./a", the recording finds the trace and is refused.
        for (size_t k = 0; k < i; ++k)
            if (outputs[k].second != "-" && SameFile(path, outputs[k].second))
                throw UsageError(flag + " " + path + " and " + outputs[k].first + " " + outputs[k].second +
                                 " are the same file; one would overwrite the other");
    }
    for (const auto& [flag, path] : outputs) {
        if (path == "-") continue;
        if (flag != "--store") {
            CheckWritable(flag, path);
            continue;
        }
        // The store never makes folders for a path it was given, as no other output does.
        const std::filesystem::path folder = std::filesystem::path(path).parent_path();
        // The store gets only the folder tests and is not opened here, so this check creates no
        // empty file for it.
        std::error_code ec;
        if (!folder.empty() && !std::filesystem::is_directory(folder, ec))
            throw UsageError("--store: there is no folder '" + folder.string() + "' for '" + path + "'");
        if (std::filesystem::is_directory(path, ec)) throw UsageError("--store: '" + path + "' is a folder");
    }
}

// `max` must fit in an int, as the range test is what keeps the cast at the end exact. Both bounds
// are allowed: with 1 to 64, 64 passes and 65 throws.
int ParseCount(std::string_view flag, const std::string& text, uint64_t min, uint64_t max) {
    uint64_t v = ParseUnsignedFlag(flag, text);
    if (v < min || v > max)
        throw UsageError(std::string(flag) + ": " + text + " is out of range (" + std::to_string(min) + " to " +
                         std::to_string(max) + ")");
    return static_cast<int>(v);
}

// A flag that was not given leaves the value in `setup` as it was, so defaults set earlier
// survive. Only `quiet` is overwritten either way.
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

LookSettings ReadLookFlags(const ParsedFlags& flags) {
    LookSettings look;
    // Set before --jobs is read, so the flag can replace it; a given number may go up to 64,
    // beyond the default's limit of 8.
    look.jobs = DefaultJobs();
    if (const std::string* v = flags.Value("--jobs")) look.jobs = ParseCount("--jobs", *v, 1, 64);
    if (const std::string* v = flags.Value("--horizon")) look.horizon = ParseNumberFlag("--horizon", *v, 1, 3600);
    return look;
}

// Does not check `needs` itself: call it only once that flag is known to be missing.
void Requires(const ParsedFlags& flags, std::string_view flag, std::string_view needs) {
    if (flags.Has(flag)) throw UsageError(std::string(flag) + " needs " + std::string(needs));
}

// Throws only when both flags are present; the order of `a` and `b` matters only for the message,
// and an empty `why` leaves out the brackets.
void Excludes(const ParsedFlags& flags, std::string_view a, std::string_view b, std::string_view why) {
    if (flags.Has(a) && flags.Has(b))
        throw UsageError(std::string(a) + " cannot be used with " + std::string(b) +
                         (why.empty() ? "" : " (" + std::string(why) + ")"));
}

// Returns the status so that a catch block can report and leave in one statement. A fault in play
// reads "yardfront play: --pick needs --editor", with the pointer to --help on the next line.
int Usage(std::string_view command, const UsageError& e, std::ostream& err) {
    err << "yardfront " << command << ": " << e.what() << "\n(yardfront " << command
        << " --help lists the flags)\n";
    return kExitUsage;
}

}  // namespace yf::app
