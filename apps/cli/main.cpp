#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/Commands.h"
#include "cli/GameRun.h"
#include "cli/WindowProgram.h"
#include "play/PlaySettings.h"

namespace {
std::string gNoWindow;

// Stands in for the window when its program could not be started: the flags are still checked.
int ReportNoWindow(yf::app::PlaySettings&, std::ostream&, std::ostream& err) {
    err << "yardfront play: " << gNoWindow << '\n';
    return yf::app::kExitContent;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string_view(argv[1]) == "play") {
        gNoWindow = yf::app::StartWindowProgram(argv);
        yf::app::SetWindowRunner(&ReportNoWindow);
    }
    // The process ends with the command: freeing a run's objects one by one would only cost time.
    yf::app::LeaveRunsToProcessEnd();
    std::vector<std::string> args(argv + 1, argv + argc);
    return yf::app::RunYardfront(args, std::cin, std::cout, std::cerr);
}
