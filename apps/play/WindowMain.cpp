#include <iostream>
#include <string>
#include <vector>

#include "cli/Commands.h"
#include "play/PlaySettings.h"
#include "play/WindowGame.h"

// The yardfront program with the window: `yardfront play` hands over to it (cli/WindowProgram.h).
int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    yf::app::SetWindowRunner(&yf::app::PlayInWindow);
    return yf::app::RunYardfront(args, std::cin, std::cout, std::cerr);
}
