/*
 * Loads the game's content from a folder or from the program itself and returns either a usable
 * library or the faults found.
 */
#include "GameContent.h"

#include "core/GameComponents.h"
#include "platform/ComponentRegistry.h"
#include "platform/content/DirectorySource.h"
#include "platform/content/EmbeddedContent.h"

namespace yf::app {

GameContent LoadGameContent(const std::string& dir) {
    ComponentRegistry registry;
    RegisterGameComponents(registry);
    GameContent content;
    if (dir.empty()) {
        content.library = ContentLibrary::Load(EmbeddedContent(), registry, content.faults);
        return content;
    }
    DirectorySource source(dir);
    // Checked before loading, so a mistyped folder gives one clear fault and the library stays
    // empty.
    if (!source.exists()) {
        content.faults.push_back({dir, "", "no such content folder"});
        return content;
    }
    content.library = ContentLibrary::Load(source, registry, content.faults);
    return content;
}

}  // namespace yf::app
