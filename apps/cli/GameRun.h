#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include "cli/RunSetup.h"
#include "sim/GameContent.h"

namespace yf {
class Engine;
}

namespace yf::app {

// A fault that stops the run before it starts: its message and exit status.
struct RunFault {
    int status;
    std::string message;
};

// The first level the flags ask for, checked against the content's level list.
std::optional<RunFault> CheckStartLevel(const RunSetup& setup, const GameContent& content);
// The engine with the run's analytics file (or `out` for "-") and store, and the content in it.
std::optional<RunFault> PrepareEngine(const RunSetup& setup, GameContent& content, Engine& engine, std::ostream& out,
                                      std::ostream& err);
// Writes the run's recording to setup.recordPath ("-": `out`); false when that fails.
bool WriteRecording(const RunSetup& setup, const GameContent& content, const SimResult& result, std::ostream& out);

struct RunOutput {
    int status = 0;
    std::optional<SimResult> result;
};

// For a process that ends when its command returns: a run's engine and content are then left to
// the process's end instead of being taken apart object by object (the next run in the same
// process takes the last one apart first). Off unless asked, so a caller that goes on, a test
// for one, keeps nothing.
void LeaveRunsToProcessEnd(bool leave = true);

// Loads the content, builds the engine and runs the game headless as `setup` says; the summary
// goes to `out` (when asked), faults to `err` under "yardfront COMMAND: ...".
RunOutput RunGame(RunSetup& setup, std::ostream& out, std::ostream& err, std::string_view command,
                  bool printSummary = true);

}  // namespace yf::app
