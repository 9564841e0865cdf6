#include "sim/GameContent.h"

#include "sim/Hash.h"
#include "game/GameTypes.h"
#include "platform/engine/EngineTypes.h"
#include "level/LevelController.h"
#include "platform/engine/Engine.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/content/DirectorySource.h"
#include "platform/content/EmbeddedContent.h"

namespace yf::app {

namespace {

// Only the files the loader reads take part, so a stray note in the folder does not change it.
std::string ContentHash(const FileSource& files) {
    Hash64 h;
    for (const std::string& path : files.List()) {
        if (!path.ends_with(".json")) continue;
        h.Text(path);
        h.Text(files.Read(path).value_or(""));
    }
    return h.Hex();
}

}  // namespace

GameContent LoadGameContent(const std::string& dir, ContentLibrary::Check shippedCheck) {
    ComponentRegistry registry;
    RegisterEngineTypes(registry);
    RegisterGameTypes(registry);
    GameContent content;
    if (dir.empty()) {
        content.source = "built-in";
        content.library = ContentLibrary::Load(EmbeddedContent(), registry, content.faults, shippedCheck);
        // What ContentHash gives for these files, computed when they were built in.
        content.hash = Hash64::Hex(EmbeddedContentHash());
        return content;
    }
    content.source = dir;
    DirectorySource source(dir);
    if (!source.exists()) {
        content.faults.push_back({dir, "", "no such content folder"});
        return content;
    }
    content.library = ContentLibrary::Load(source, registry, content.faults);
    content.hash = ContentHash(source);
    return content;
}

int LevelTemplateCount(const ContentLibrary& library) {
    if (library.sceneNames().empty()) return -1;
    // The level list is the scene's own setting, as the loader checked and kept it.
    const RecordedSetting* levels = library.FindSceneSetting(0, LevelController::kTypeName, "levels");
    const auto* list = levels ? std::any_cast<std::vector<RecordedTemplate>>(&levels->value) : nullptr;
    return list ? static_cast<int>(list->size()) : -1;
}

}  // namespace yf::app
