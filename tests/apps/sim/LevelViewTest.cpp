// The level view on the small yard of tests/fixtures/sim_yard (two tanks, one soldier unit).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/GameContent.h"
#include "sim/LevelView.h"
#include "core/Button.h"
#include "level/Level.h"
#include "level/LevelController.h"
#include "level/SpawnController.h"
#include "platform/engine/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "tank/TankController.h"

namespace yf::app {
namespace {

// The tanks a full walk of the level's tree finds, by name, in tree order.
void Walk(GameObject& o, std::vector<std::string>& names) {
    if (o.GetComponent<TankController>() && !o.isDestroying()) names.push_back(o.name());
    for (size_t i = 0; i < o.transform().childCount(); ++i) Walk(o.transform().GetChild(i).gameObject(), names);
}

std::vector<std::string> Names(const LevelView& view) {
    std::vector<std::string> names;
    for (const TankView& t : view.tanks) names.push_back(t.name);
    return names;
}

// Every change of the level's tree that adds, drops or reorders a tank, or puts another spawner
// first, shows in the next view, even though the view keeps what it found while the tree stays.
TEST(LevelView, TanksFollowEveryChangeOfTheLevelTree) {
    Engine engine;
    GameContent content = LoadGameContent(std::string(YF_SOURCE_DIR) + "/tests/fixtures/sim_yard");
    ASSERT_TRUE(content.library);
    content.library->InstallInto(engine);
    engine.SetFrameDuration(1.0f / 60.0f);
    engine.LoadSceneNow(0);
    engine.Step();
    ASSERT_TRUE(Button::FindInteractable(engine.scene(), "Start")->Press());
    for (int i = 0; i < 30; ++i) engine.Step();
    LevelController* lc = engine.scene().FindObjectOfType<LevelController>();
    ASSERT_NE(lc, nullptr);
    GameObject* root = lc->currentLevelTransform.Get();
    ASSERT_NE(root, nullptr);

    Level* level = lc->currentLevel.Get();
    ASSERT_NE(level, nullptr);
    auto expectWalk = [&](const char* after, size_t count) {
        std::vector<std::string> walked;
        Walk(*root, walked);
        const LevelView view = LevelView::Take(engine);
        EXPECT_EQ(Names(view), walked) << after;
        EXPECT_EQ(walked.size(), count) << after;
        const SpawnController* spawner = level->gameObject().GetComponentInChildren<SpawnController>(true);
        EXPECT_EQ(view.spawnCount, spawner ? static_cast<int>(spawner->times().size()) : 0) << after;
    };
    expectWalk("the first view", 2);
    expectWalk("a second view of the same tree", 2);

    GameObject* first = LevelView::Take(engine).tanks.front().handle.Get();
    ASSERT_NE(first, nullptr);
    first->transform().SetParent(nullptr);
    expectWalk("a tank moved out of the level", 1);
    first->transform().SetParent(&root->transform());
    expectWalk("the tank moved back, now the last child", 2);

    GameObject& plain = engine.scene().CreateObject("Plain", root);
    expectWalk("an object without a tank controller made in the level", 2);
    plain.SetName("Tank_C");
    plain.AddComponent<TankController>();
    expectWalk("a tank controller added to it", 3);

    engine.scene().Destroy(plain);
    expectWalk("the new tank marked for destruction", 2);
    engine.Step();
    expectWalk("the new tank removed", 2);

    ASSERT_GT(LevelView::Take(engine).spawnCount, 0);
    level->gameObject().AddComponent<SpawnController>();
    expectWalk("a spawner without times ahead of the level's own", 2);
    EXPECT_EQ(LevelView::Take(engine).spawnCount, 0);
}

}  // namespace
}  // namespace yf::app
