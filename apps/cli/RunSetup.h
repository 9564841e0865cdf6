#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "autoplay/Autoplayer.h"
#include "cli/Flags.h"
#include "sim/Recording.h"
#include "sim/Script.h"
#include "sim/SimRunner.h"

namespace yf::app {

// Flags that several subcommands share.
inline constexpr FlagSpec kContentFlag{"--content", "DIR", "content folder (default: the content built into the program)"};
inline constexpr FlagSpec kSeedFlag{"--seed", "N", "seed of the engine's random numbers (default 1)"};
inline constexpr FlagSpec kDtFlag{"--dt", "S", "frame duration in seconds (default 1/240)"};
inline constexpr FlagSpec kJobsFlag{"--jobs", "N", "look-ahead copies run at once (default: the processors this process may use, at most 8)"};
inline constexpr FlagSpec kHorizonFlag{"--horizon", "S", "seconds a look-ahead plays on after a decision (default 60)"};

// Everything a sim or play run needs besides the content; filled from the flags.
struct RunSetup {
    SimConfig config;
    std::string contentDir;
    Script script;
    std::optional<std::string> tracePath;
    std::optional<std::string> analyticsPath;
    std::optional<std::string> recordPath;
    // Empty: in memory. Set: that file, or the default file for play when the string is empty.
    std::optional<std::string> storePath;
    bool quiet = false;
    std::optional<AutoplaySettings> autoplay;
    bool soak = false;
    // With soak: lose and restart each level before it is won.
    bool soakRestarts = false;
    std::optional<Recording> replay;
    std::string replayPath;
    // What names the first level in messages: "--level", "--solve", or the recording.
    std::string levelFlag = "--level";
    // Files the run reads, as (flag, path), so that no output is written over one.
    std::vector<std::pair<std::string, std::string>> inputFiles;

    // "-" as an output: that output goes to standard output, and the summary to standard error.
    bool anyOutputToStdout() const;
};

// The whole text of an input file, or of `in` for "-"; `name` is set to what messages call it.
std::string ReadInput(const std::string& flag, const std::string& path, std::istream& in, std::string* name);
// Reads and parses a script or a recording; bad lines are all listed, as FILE:LINE: message.
Script LoadScript(const std::string& path, std::istream& in, std::string* name);
Recording LoadRecording(const std::string& path, std::istream& in, std::string* name);

// Output files are checked with the flags but emptied only when the run starts, so a run that
// stops on bad content leaves an earlier trace as it was. A missing folder is named.
void CheckWritable(std::string_view flag, const std::string& path);
// The run's outputs (trace, analytics, record, store) before anything is written: none may be an
// input or another output (compared after resolving links), at most one may be "-", the store
// cannot be "-" and its folder must exist; each is then checked writable.
void CheckOutputs(const RunSetup& setup);

// A whole number within [min, max].
int ParseCount(std::string_view flag, const std::string& text, uint64_t min, uint64_t max);
// --content, --seed, --store, --dt and --quiet.
void ReadCommonFlags(const ParsedFlags& flags, RunSetup& setup);
// --jobs and --horizon.
LookSettings ReadLookFlags(const ParsedFlags& flags);

// Flags that only mean something together with another one, or not with it.
void Requires(const ParsedFlags& flags, std::string_view flag, std::string_view needs);
void Excludes(const ParsedFlags& flags, std::string_view a, std::string_view b, std::string_view why = "");

// Prints a usage fault with the pointer to --help; returns the usage exit status.
int Usage(std::string_view command, const UsageError& e, std::ostream& err);

}  // namespace yf::app
