// Content loader and validator on whole content folders (see ContentArchive.h for the input).
// Content that validates is then played for a few game seconds: the menu's start button is
// pressed, so levels, physics and spawning run on whatever the validator let through.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "ContentArchive.h"
#include "core/Button.h"
#include "game/GameTypes.h"
#include "platform/content/ContentLibrary.h"
#include "platform/content/MemorySource.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Engine.h"
#include "platform/engine/EngineTypes.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

namespace {

constexpr int kFramesBeforeStart = 2;
constexpr int kFramesPlayed = 120;

void PressStart(yf::Scene& scene) {
    yf::Button* start = nullptr;
    scene.ForEachObject([&](yf::GameObject& o) {
        for (yf::Button* b : o.GetComponents<yf::Button>())
            if (!start && b->action == "StartGameButton" && b->interactable()) start = b;
    });
    if (start) start->Press();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    yf::MemorySource files("content", yf::fuzz::UnpackContent(text));
    yf::ComponentRegistry registry;
    yf::RegisterEngineTypes(registry);
    yf::RegisterGameTypes(registry);
    std::vector<yf::ContentError> errors;
    std::optional<yf::ContentLibrary> library = yf::ContentLibrary::Load(files, registry, errors);
    if (!library || library->sceneNames().empty()) return 0;

    yf::Engine engine;
    engine.SetFrameDuration(1.0f / 30.0f);
    library->InstallInto(engine);
    engine.LoadSceneNow(0);
    for (int frame = 0; frame < kFramesBeforeStart + kFramesPlayed && !engine.quitRequested(); ++frame) {
        if (frame == kFramesBeforeStart) PressStart(engine.scene());
        engine.Step();
    }
    return 0;
}
