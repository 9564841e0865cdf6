#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/content/ContentError.h"
#include "platform/content/ContentLibrary.h"

namespace yf::app {

// The game's content, loaded and checked before anything runs: a library when it has no fault.
struct GameContent {
    std::optional<ContentLibrary> library;
    std::vector<ContentError> faults;
};

// The content in `dir`, or the content shipped inside the program when `dir` is empty, with every
// component type of the game known to it.
GameContent LoadGameContent(const std::string& dir);

}  // namespace yf::app
