/*
 * Runs the shipped scene with its own level templates and checks that the levels are complete,
 * spaced apart and able to be lost and won. The fixture loads the scene and steps one frame, so
 * the current and next levels already stand when a test begins. The tests walk through the
 * templates in turn, follow the camera over a level change, lose a level to an enemy at the road's
 * start, and win the second level with scripted swipes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "LevelScene.h"
#include "ShippedContent.h"
#include "Settings.h"
#include "Swipe.h"
#include "level/CameraFollow.h"
#include "platform/content/ContentLibrary.h"
#include "platform/physics/Rigidbody.h"
#include "road/SoldierUnit.h"
#include "tank/TankController.h"

namespace yf::test {
namespace {

// The shipped scene and level templates, loaded as the program loads them.
class ShippedLevelsTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests may dereference
    // lc() without checking it again.
    void SetUp() override {
        ASSERT_TRUE(LoadShippedScene(ctx));
        ctx.StepFrames(1);
        ASSERT_NE(lc(), nullptr);
    }
    LevelController* lc() { return ctx.scene().FindObjectOfType<LevelController>(); }
    Level& current() { return *lc()->currentLevel; }
    Level& next() { return *lc()->nextLevelTransform.Get()->GetComponent<Level>(); }
    Vector3 CameraTargetPosition() { return ctx.scene().FindByName("CameraTarget")->transform().position(); }
    // Looks in the current level only, so the same name gives another tank after a level change. A
    // missing tank records a failure and falls back to the level's own transform, because a fatal
    // ASSERT cannot be used in a function that returns a value.
    const Transform& TankNamed(const std::string& name) {
        const Transform* t = current().transform().Find("Yard/" + name);
        EXPECT_NE(t, nullptr) << name;
        return t ? *t : current().transform();
    }
    // Steps until `done` holds or `seconds` have passed; whether it held.
    template <class F>
    bool StepUntil(F done, double seconds) {
        // The condition is tested before each frame, so one that already holds costs no step. It
        // is asked once more after the loop, so one that comes true on the last frame still
        // counts.
        for (double t = 0; t < seconds && !done(); t += ctx.engine.deltaTime()) ctx.StepFrames(1);
        return done();
    }

    SceneTestContext ctx;
};

// The z range the level's renderers cover in the world.
std::pair<float, float> DepthOf(GameObject& level) {
    // The range starts inverted, so the first renderer found sets both ends. A level without
    // renderers would leave it inverted.
    std::pair<float, float> range{std::numeric_limits<float>::max(), std::numeric_limits<float>::lowest()};
    std::vector<GameObject*> todo{&level};
    while (!todo.empty()) {
        GameObject* o = todo.back();
        todo.pop_back();
        // The list works as a stack that walks the whole tree below the level. The visiting order
        // does not matter, as only the smallest and largest z are kept.
        for (size_t i = 0; i < o->transform().childCount(); ++i) todo.push_back(&o->transform().GetChild(i).gameObject());
        if (MeshRenderer* r = o->GetComponent<MeshRenderer>()) {
            // The larger of width and depth is used, so a renderer given a quarter turn is still
            // covered. A size of 2 by 6 gives half = 3, and at z 10 it covers 7 to 13.
            float half = std::max(r->size.x, r->size.z) * 0.5f;
            range.first = std::min(range.first, o->transform().position().z - half);
            range.second = std::max(range.second, o->transform().position().z + half);
        }
    }
    return range;
}

void ExpectWellFormed(Level& level) {
    SCOPED_TRACE(level.gameObject().name());
    ASSERT_TRUE(level.path);
    EXPECT_GE(level.path->pointCount(), 2);
    for (const Ref<MeshRenderer>& r :
         {level.enemyTentRenderer, level.baseTentRenderer, level.enemyFlagRenderer, level.baseFlagRenderer}) {
        ASSERT_TRUE(r);
        EXPECT_GE(r->materialCount(), 1u);
        for (const auto& m : r->sharedMaterials()) EXPECT_TRUE(m->HasColor("_BaseColor")) << m->name();
    }
    // On a win the enemy tent takes the base tent's colours material by material, so each of its
    // materials needs a partner at the same index.
    EXPECT_GE(level.baseTentRenderer->materialCount(), level.enemyTentRenderer->materialCount());
    EXPECT_TRUE(level.cameraTarget);
    GameObject& root = level.gameObject();
    EXPECT_NE(root.GetComponentInChildren<SpawnController>(), nullptr);
    LevelEndController* end = root.GetComponentInChildren<LevelEndController>();
    ASSERT_NE(end, nullptr);
    BoxCollider* endBox = end->gameObject().GetComponent<BoxCollider>();
    ASSERT_NE(endBox, nullptr);
    EXPECT_TRUE(endBox->isTrigger);
    bool road = false;
    // The visit covers the whole scene, where two levels stand at once, so IsChildOf keeps the
    // other level's road from counting. One object tagged Road with a trigger box is enough.
    root.scene().ForEachObject([&](GameObject& o) {
        if (o.transform().IsChildOf(root.transform()) && o.CompareTag("Road"))
            road = road || (o.GetComponent<BoxCollider>() && o.GetComponent<BoxCollider>()->isTrigger);
    });
    EXPECT_TRUE(road);
    EXPECT_NE(root.transform().Find("Yard"), nullptr);
}

TEST_F(ShippedLevelsTest, EveryLevelIsCompleteAndTheNextStandsBeyondIt) {
    ASSERT_GE(lc()->levelTemplates().size(), 2u);
    for (size_t i = 0; i < lc()->levelTemplates().size(); ++i) {
        SCOPED_TRACE(i);
        ExpectWellFormed(current());
        // The far edge of the current level must lie before the near edge of the next, so their
        // renderers do not overlap along z.
        EXPECT_LT(DepthOf(current().gameObject()).second, DepthOf(next().gameObject()).first);
        lc()->NextLevel();
        // Lets the move finish and the old level go before the next pair is measured.
        ctx.Step(2);
    }
    // One move per template, starting from index 0, comes full circle and ends at 0 again.
    EXPECT_EQ(lc()->levelIndex, 0);
}

TEST_F(ShippedLevelsTest, TheCameraFollowsTheTargetAcrossALevelChange) {
    CameraFollow* rig = ctx.scene().FindObjectOfType<CameraFollow>();
    ASSERT_NE(rig, nullptr);
    EXPECT_TRUE(Near(CameraTargetPosition(), current().cameraTarget.Get()->transform().position()));
    EXPECT_TRUE(Near(rig->transform().position(), CameraTargetPosition() + rig->offset));

    lc()->NextLevel();
    // Slightly longer than the half-second glide, so the target and the camera behind it have come
    // to rest.
    ctx.Step(0.6);
    EXPECT_TRUE(Near(CameraTargetPosition(), current().cameraTarget.Get()->transform().position()));
    EXPECT_TRUE(Near(rig->transform().position(), CameraTargetPosition() + rig->offset));
    ASSERT_TRUE(rig->lookAt);
    // The rig sits at the target plus offset, so looking at the target means facing along the
    // reversed offset.
    EXPECT_TRUE(Near(rig->transform().forward(), (-rig->offset).normalized(), 1e-4f));
}

TEST_F(ShippedLevelsTest, PlayReleasesUnitsAndAnEnemyAtTheRoadsStartLosesTheLevel) {
    ASSERT_TRUE(Button::FindInteractable(ctx.scene(), "Start")->Press());
    ctx.Step(0.1);
    ASSERT_TRUE(current().enableMovement);
    const std::vector<float>& times = current().gameObject().GetComponentInChildren<SpawnController>()->times();
    ASSERT_FALSE(times.empty());
    // The smallest time is searched for, so the list need not be sorted. The extra 0.1 s leaves
    // room for the spawn to happen.
    ctx.Step(*std::min_element(times.begin(), times.end()) + 0.1);
    SoldierUnit* released = ctx.scene().FindObjectOfType<SoldierUnit>();
    ASSERT_NE(released, nullptr);
    GameObject* unit = &released->gameObject();
    Path& path = *current().path;
    // Units enter at the last control point, the opposite end of the road from
    // EvaluatePosition(0), where the soldier is put later.
    EXPECT_TRUE(Near(unit->transform().position(), path.GetPointPosition(path.pointCount() - 1)));

    GameObject& soldier = ctx.Make("Soldier");
    soldier.SetTag("Enemy");
    // Halfway along the road the soldier is clear of the end trigger. The status is checked there
    // first, so the later FAIL can be put down to the move onto the road's start.
    soldier.transform().SetPosition(path.EvaluatePosition(0.5) + Vector3{0, 0.5f, 0});
    soldier.AddComponent<BoxCollider>().size = {0.5f, 1, 0.5f};
    soldier.AddComponent<Rigidbody>().isKinematic = true;
    ctx.StepFrames(2);
    ASSERT_EQ(ctx.scene().FindObjectOfType<GameManager>()->gameStatus, GameStatus::PLAY);
    soldier.transform().SetPosition(path.EvaluatePosition(0) + Vector3{0, 0.5f, 0});
    ctx.StepFrames(2);
    EXPECT_EQ(ctx.scene().FindObjectOfType<GameManager>()->gameStatus, GameStatus::FAIL);
}

TEST_F(ShippedLevelsTest, ASpawnDueAfterAWinLeavesTheNextLevelPlayable) {
    // Won at 5 s, the first level hands over at 8 s and the next starts half a second later: a
    // spawn at 8.2 s would be the first unit on the next level's road, and go with its own level.
    SpawnController& spawner = *current().gameObject().GetComponentInChildren<SpawnController>();
    // The list is copied, extended and written back whole, so the level keeps its own spawns and
    // gains one late one.
    std::vector<float> times = spawner.times();
    times.push_back(8.2f);
    Settings().Set("spawnTimes", times).WriteTo(spawner);
    ASSERT_TRUE(Button::FindInteractable(ctx.scene(), "Start")->Press());
    ctx.Step(0.1);
    ASSERT_TRUE(current().enableMovement);
    ctx.Step(5);
    current().ChangeTentColor(true);
    // Both conditions are needed: the win is counted at the hand-over, but the new level starts
    // moving only after the camera glide.
    ASSERT_TRUE(StepUntil([&] { return LevelController::levelsWon(ctx.engine.runState()) == 1 && current().enableMovement; }, 5));
    const RoadController& road = *ctx.scene().FindObjectOfType<RoadController>();
    ctx.Step(0.5);
    // Each entry holds a tank's name and the x and y of its swipe; Tank_3 gets one without any
    // movement. The names are looked up in the second level, which is current by now.
    for (auto [tank, dx, dy] : {std::tuple{"Tank_6", 0.0f, -0.2f}, {"Tank_4", 0.2f, 0.0f}, {"Tank_3", 0.0f, 0.0f},
                                {"Tank_5", 0.2f, 0.0f}}) {
        Swipe(ctx, TankNamed(tank), dx, dy);
        ctx.Step(0.8);
    }
    bool fought = false;
    EXPECT_TRUE(StepUntil(
        [&] {
            // Sampled on every frame and kept once true, because a fight may be over before the
            // second win is counted.
            fought = fought || road.fighting();
            return LevelController::levelsWon(ctx.engine.runState()) == 2;
        },
        60));
    EXPECT_TRUE(fought) << "the tanks fought their way through";
}

}  // namespace
}  // namespace yf::test
