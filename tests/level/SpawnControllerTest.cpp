#include <gtest/gtest.h>

#include "LevelScene.h"

namespace yf::test {
namespace {

// The level is started directly at a known moment; the units count from there.
TEST(SpawnController, ReleasesOneUnitPerSpawnTimeInOrderOfTime) {
    struct Case {
        const char* name;
        std::vector<float> times;
        std::vector<std::pair<double, size_t>> unitsAt;  // (seconds after the start, units by then)
    };
    const Case cases[] = {
        {"none", {}, {{10, 0}}},
        {"later first in the list", {5, 2}, {{1.9, 0}, {2.1, 1}, {4.9, 1}, {5.1, 2}}},
        {"from the start", {0}, {{0.01, 1}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        LevelScene run;
        run.Load({run.Template({.name = "A", .spawnTimes = k.times, .soldierUnit = UnitTemplate()})});
        run.current().StartLevel();
        double elapsed = 0;
        for (auto [at, units] : k.unitsAt) {
            run.ctx.Step(at - elapsed);
            elapsed = at;
            EXPECT_EQ(run.Count("Unit"), units) << "at " << at;
        }
    }
}

TEST_F(LevelSceneTest, UnitsAppearAsRootsAtTheLastControlPoint) {
    // The road is offset inside the level, so the point's world position differs from its local one.
    Load({Template({.name = "A", .spawnTimes = {1, 1}, .soldierUnit = UnitTemplate(), .roadPosition = {1, 0, 2}})});
    Path& path = *current().path;
    const Vector3 end = path.GetPointPosition(path.pointCount() - 1);
    ASSERT_NE(end, path.points().back());
    current().StartLevel();
    int frames = 0;
    while (Count("Unit") == 0 && frames++ < 1000) ctx.StepFrames(1);
    // Equal times come due in the same frame.
    ASSERT_EQ(Count("Unit"), 2u);
    for (GameObject* root : ctx.scene().roots()) {
        if (root->name() != "Unit") continue;
        EXPECT_EQ(root->transform().parent(), nullptr);
        EXPECT_EQ(root->transform().position(), end);
        EXPECT_EQ(root->transform().rotation(), Quaternion::identity());
    }
}

TEST_F(LevelSceneTest, PendingAndReleasedUnitsGoWithTheLevel) {
    Load({Template({.name = "A", .spawnTimes = {0.5f, 2}, .soldierUnit = UnitTemplate()})});
    current().StartLevel();
    ctx.Step(1);
    ASSERT_EQ(Count("Unit"), 1u);
    ctx.scene().Destroy(*lc().currentLevelTransform.Get());
    ctx.Step(2);
    // The one still waiting never comes, and the one released goes with its road: left behind it
    // would stand in the scene for the rest of the run.
    EXPECT_EQ(Count("Unit"), 0u);
}

TEST(SpawnController, AnEndedLevelSpawnsNothingMore) {
    // A unit due after the end would walk the next level's road, which is current by then.
    for (bool won : {true, false}) {
        SCOPED_TRACE(won ? "won" : "lost");
        LevelScene run;
        run.Load({run.Template({.name = "A", .spawnTimes = {0.5f, 2}, .soldierUnit = UnitTemplate()}),
                  run.Template({.name = "B"})});
        run.current().StartLevel();
        run.ctx.Step(1);
        ASSERT_EQ(run.Count("Unit"), 1u);
        run.current().ChangeTentColor(won);
        run.ctx.Step(2);
        EXPECT_EQ(run.Count("Unit"), 1u);
    }
}

}  // namespace
}  // namespace yf::test
