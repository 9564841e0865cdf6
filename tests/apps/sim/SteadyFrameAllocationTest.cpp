// A steady frame of a shipped level allocates nothing: one that makes, moves and removes no object,
// after a frame that did not either (objects made in a frame start, and meet the physics, in the
// next). Neither the engine's step nor the simulator's hash and checks around it allocate then.
// The count is deterministic, so it is a test; the time it saves is in the benchmarks.
#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <vector>

#include "AllocationCounter.h"
#include "ShippedContent.h"
#include "platform/engine/Engine.h"
#include "sim/GameContent.h"
#include "sim/Script.h"
#include "sim/SimRunner.h"

namespace yf::app {
namespace {

class SteadyFrame : public testing::TestWithParam<int> {};

TEST_P(SteadyFrame, AllocatesNothing) {
    std::optional<ContentLibrary> library;
    ASSERT_TRUE(test::LoadShippedContent(library));
    Engine engine;
    library->InstallInto(engine);
    SimConfig config;
    config.startLevel = GetParam();
    config.seconds = 1e6;
    std::ostringstream messages;
    SimRunner runner(engine, ParseScript("0.1 press Start\n").script, config, messages);
    runner.Begin();
    // The level is under way and every list has grown to its size.
    while (engine.time() < 2.0) runner.StepFrame();

    int steady = 0;
    std::vector<std::pair<uint64_t, uint64_t>> allocating;  // frame, allocations
    uint64_t version = engine.scene().orderVersion();
    for (int i = 0; i < 240; ++i) {
        const uint64_t previous = version;
        version = engine.scene().orderVersion();
        const uint64_t frame = engine.frameCount();
        const uint64_t before = test::AllocationCount();
        runner.StepFrame();
        const uint64_t made = test::AllocationCount() - before;
        if (engine.scene().orderVersion() != version || version != previous) continue;
        ++steady;
        if (made) allocating.emplace_back(frame, made);
    }
    runner.Finish();
    EXPECT_GT(steady, 200) << "most frames of an idle level are steady";
    for (auto [frame, made] : allocating) ADD_FAILURE() << "frame " << frame << " made " << made << " allocations";
}

std::vector<int> ShippedLevels() {
    std::vector<int> levels;
    GameContent content = LoadGameContent("");
    const int count = content.library ? LevelTemplateCount(*content.library) : 0;
    for (int i = 0; i < count; ++i) levels.push_back(i);
    return levels;
}

INSTANTIATE_TEST_SUITE_P(ShippedLevels, SteadyFrame, testing::ValuesIn(ShippedLevels()));

}  // namespace
}  // namespace yf::app
