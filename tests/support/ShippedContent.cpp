/*
 * Loads the embedded content for tests, either as a library alone or installed in an engine with
 * scene 0 loaded, and turns loading errors into a readable assertion result. LoadShippedScene
 * builds on LoadShippedContent and passes its failure on before touching the engine.
 */
#include "ShippedContent.h"

#include <string>
#include <vector>

#include "game/GameTypes.h"
#include "platform/engine/EngineTypes.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/content/EmbeddedContent.h"

namespace yf::test {

::testing::AssertionResult LoadShippedContent(std::optional<ContentLibrary>& library) {
    ComponentRegistry registry;
    RegisterEngineTypes(registry);
    RegisterGameTypes(registry);
    std::vector<ContentError> errors;
    library = ContentLibrary::Load(EmbeddedContent(), registry, errors);
    // Both conditions count: a library that comes back together with errors is still a failure.
    if (library && errors.empty()) return ::testing::AssertionSuccess();
    ::testing::AssertionResult failure = ::testing::AssertionFailure() << "the shipped content does not load:\n";
    for (const ContentError& e : errors) failure << "  " << e.ToString() << "\n";
    return failure;
}

::testing::AssertionResult LoadShippedScene(SceneTestContext& ctx) {
    std::optional<ContentLibrary> library;
    ::testing::AssertionResult loaded = LoadShippedContent(library);
    if (!loaded) return loaded;
    library->InstallInto(ctx.engine);
    ctx.engine.LoadSceneNow(0);
    return ::testing::AssertionSuccess();
}

}  // namespace yf::test
