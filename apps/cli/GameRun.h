#pragma once

#include <iosfwd>
#include <optional>
#include <string_view>

#include "cli/RunSetup.h"

namespace yf::app {

struct RunOutput {
    int status = 0;
    std::optional<SimResult> result;
};

// Loads the content, builds the engine and runs the game headless as `setup` says; the summary
// goes to `out` (when asked), faults to `err` under "yardfront COMMAND: ...".
RunOutput RunGame(RunSetup& setup, std::ostream& out, std::ostream& err, std::string_view command,
                  bool printSummary = true);

}  // namespace yf::app
