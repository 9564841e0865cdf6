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
    // "built-in" or the folder given.
    std::string source;
    // A hash of every content file's path and text: recordings keep it, so a replay can tell
    // that it runs on the content it was made with.
    std::string hash;
};

// The content in `dir`, or the content shipped inside the program when `dir` is empty, with every
// component type of the game known to it. Content from a folder is checked in full before
// anything runs. The shipped content was checked when the program was built (the build runs
// `yardfront validate` on it and keeps no program whose content has a fault), so a run readies
// each of its templates when first used; `shippedCheck` EVERYTHING checks it again, as validate does.
GameContent LoadGameContent(const std::string& dir,
                            ContentLibrary::Check shippedCheck = ContentLibrary::Check::CHECKED_BEFORE);

// The number of templates in the level list of the first scene, read from a scratch build of
// that scene; -1 when it has no LevelController (or the content no scene).
int LevelTemplateCount(const ContentLibrary& library);

}  // namespace yf::app
