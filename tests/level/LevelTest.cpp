/*
 * Tests the two ends of a level, a win and a loss, from the ChangeTentColor call to the hand-over
 * that follows a win. LevelEndTest runs its cases once for each end, and its helpers pick the
 * tents, flags and colours that belong to that end. Each case begins in a running two-template
 * game and steps simulated time to look at colours, flag positions, game status and the count of
 * won levels. A separate test reaches the loss through the physics trigger.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "LevelScene.h"
#include "platform/physics/Rigidbody.h"

namespace yf::test {
namespace {

void ExpectColor(Color actual, Color expected, float tolerance = 1e-6f) {
    EXPECT_NEAR(actual.r, expected.r, tolerance);
    EXPECT_NEAR(actual.g, expected.g, tolerance);
    EXPECT_NEAR(actual.b, expected.b, tolerance);
    EXPECT_NEAR(actual.a, expected.a, tolerance);
}

// Reads the material instance that belongs to this renderer, not the shared asset, so the two can
// be checked separately.
Color OwnColor(const Ref<MeshRenderer>& r, size_t i) { return r->material(i)->GetColor("_BaseColor"); }

size_t Reports(const Analytics& analytics, const std::string& name) {
    const auto& all = analytics.reports();
    return static_cast<size_t>(std::count_if(all.begin(), all.end(), [&](auto& r) { return r.report == name; }));
}

// Both ends of a level, by the value given to ChangeTentColor: true is a win, false a loss.
class LevelEndTest : public LevelSceneTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override { LoadAndPlay({Template({.name = "A"}), Template({.name = "B"})}); }
    bool win() const { return GetParam(); }
    // The side that takes on the other's colours, and the side whose colours it takes.
    Ref<MeshRenderer> changingTent() { return win() ? current().enemyTentRenderer : current().baseTentRenderer; }
    Ref<MeshRenderer> changingFlag() { return win() ? current().enemyFlagRenderer : current().baseFlagRenderer; }
    // The flag of the winning side, which is expected to keep both its place and its colour.
    Ref<MeshRenderer> otherFlag() { return win() ? current().baseFlagRenderer : current().enemyFlagRenderer; }
    const SideColors& winner() { return win() ? base : enemy; }
    const SideColors& loser() { return win() ? enemy : base; }
};

TEST_P(LevelEndTest, LosingSideTakesTheWinnersColoursOnItsOwnInstances) {
    // The level, tent and flag are held as Refs from the start, because after a win current()
    // moves on to the next level while the test still looks at this one.
    Ref<Level> level = lc().currentLevel;
    Ref<MeshRenderer> tent = changingTent(), flag = changingFlag();
    level->ChangeTentColor(win());
    EXPECT_TRUE(level->isDone);
    EXPECT_FALSE(level->enableMovement);

    ctx.Step(1.5);
    // Halfway through the change the tent shows an even mix of both colours. For the red channel
    // of a win that is 1.0 * 0.5 + 0.2 * 0.5 = 0.6. The wider tolerance allows for the time being
    // cut into frames.
    ExpectColor(OwnColor(tent, 0), loser().tent0->GetColor("_BaseColor") * 0.5f + winner().tent0->GetColor("_BaseColor") * 0.5f,
                0.01f);

    // This brings the total to 3.1 s, just past the end of the change, so the colours must now
    // match closely.
    ctx.Step(1.6);
    ASSERT_TRUE(level);  // a won level goes only 1.5 s after it hands over
    ExpectColor(OwnColor(tent, 0), winner().tent0->GetColor("_BaseColor"));
    ExpectColor(OwnColor(tent, 1), winner().tent1->GetColor("_BaseColor"));
    ExpectColor(OwnColor(flag, 0), winner().flag->GetColor("_BaseColor"));
    // The winner's own instances and every shared asset keep their colours.
    ExpectColor(OwnColor(otherFlag(), 0), winner().flag->GetColor("_BaseColor"));
    const std::pair<std::shared_ptr<Material>, Color> assets[] = {
        {base.tent0, kBaseTent0}, {base.tent1, kBaseTent1}, {base.flag, kBaseFlag},
        {enemy.tent0, kEnemyTent0}, {enemy.tent1, kEnemyTent1}, {enemy.flag, kEnemyFlag}};
    for (auto& [asset, color] : assets) EXPECT_EQ(asset->GetColor("_BaseColor"), color) << asset->name();
}

TEST_P(LevelEndTest, OnlyTheFirstEndTakesEffect) {
    Level& level = current();
    level.ChangeTentColor(win());
    // A loss sets FAIL within the call itself, before any step. A win leaves the status at PLAY,
    // since the game goes on with the next level.
    EXPECT_EQ(gm().gameStatus, win() ? GameStatus::PLAY : GameStatus::FAIL);
    EXPECT_EQ(Reports(ctx.engine.analytics(), "level failed"), win() ? 0u : 1u);
    // The level is already done, so neither the opposite end nor a repeat of the same one may
    // change the outcome.
    level.ChangeTentColor(!win());
    level.ChangeTentColor(win());

    // The hand-over is bracketed: at 2.95 s no win is counted yet, and at 3.05 s it is. The 5 s
    // after that would expose a second count from the repeated calls.
    ctx.Step(2.95);
    EXPECT_EQ(LevelController::levelsWon(ctx.engine.runState()), 0);
    ctx.Step(0.1);
    EXPECT_EQ(LevelController::levelsWon(ctx.engine.runState()), win() ? 1 : 0);
    ctx.Step(5);
    EXPECT_EQ(LevelController::levelsWon(ctx.engine.runState()), win() ? 1 : 0);
    EXPECT_EQ(lc().levelIndex, win() ? 1 : 0);
    EXPECT_EQ(gm().gameStatus, win() ? GameStatus::PLAY : GameStatus::FAIL);
    EXPECT_EQ(Reports(ctx.engine.analytics(), "level failed"), win() ? 0u : 1u);
}

TEST_P(LevelEndTest, ChangingFlagBobsAndComesBack) {
    Transform& flag = changingFlag()->transform();
    Transform& still = otherFlag()->transform();
    current().ChangeTentColor(win());
    // The bob takes 1.5 s in all: at 0.75 s the flag is at its far point (-1, 0.5, 0), and at 1.5
    // s it is back at its rest place.
    ctx.Step(0.75);
    EXPECT_LT((flag.localPosition() - Vector3{-1, 0.5f, 0}).magnitude(), 1e-4f);
    ctx.Step(0.75);
    EXPECT_TRUE(Vector3::Approximately(flag.localPosition(), kFlagRest));
    EXPECT_EQ(still.localPosition(), kFlagRest);
}

// Bool() supplies false and true, and the lambda names the two runs Loss and Win.
INSTANTIATE_TEST_SUITE_P(Ends, LevelEndTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Win" : "Loss"; });

// The end trigger through the physics world: a kinematic body moved into it.
TEST(LevelEndController, AnEnemyReachingTheTriggerLosesTheLevel) {
    struct Case {
        const char* name;
        const char* tag;
        bool wonBefore;
        GameStatus status;
    };
    const Case cases[] = {
        {"enemy", "Enemy", false, GameStatus::FAIL},
        {"other tag", "Player", false, GameStatus::PLAY},
        {"enemy after a win", "Enemy", true, GameStatus::PLAY},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        LevelScene run;
        run.LoadAndPlay({run.Template({.name = "A"}), run.Template({.name = "B"})});
        if (k.wonBefore) run.current().ChangeTentColor(true);
        GameObject& soldier = run.ctx.Make("Soldier");
        soldier.SetTag(k.tag);
        // The trigger box is centred at z 1 with a depth of 2, so it covers z 0 to 2. The soldier
        // spends two frames well outside it at z 10, which makes the later move to z 1 an entry.
        soldier.transform().SetPosition({0, 0.5f, 10});
        soldier.AddComponent<BoxCollider>().size = {0.5f, 1, 0.5f};
        soldier.AddComponent<Rigidbody>().isKinematic = true;
        run.ctx.StepFrames(2);
        soldier.transform().SetPosition({0, 0.5f, 1});
        run.ctx.StepFrames(2);
        EXPECT_EQ(run.gm().gameStatus, k.status);
        // Either end marks the level as done, so the flag is also set when the win came before the
        // enemy.
        EXPECT_EQ(run.current().isDone, k.status == GameStatus::FAIL || k.wonBefore);
        if (k.wonBefore) {
            // Goes past the hand-over at 3 s to show that the win still counts although an enemy
            // reached the trigger meanwhile.
            run.ctx.Step(3.2);
            EXPECT_EQ(LevelController::levelsWon(run.ctx.engine.runState()), 1);
        }
    }
}

}  // namespace
}  // namespace yf::test
