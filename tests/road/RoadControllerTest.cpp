/*
 * Drives a RoadController through placed tanks and soldier units and checks who may move, who
 * fights and what is released when a side dies, disappears or the game fails. Most tests place
 * tanks and units at exact distances, step a frame so that the controller applies its rules, then
 * read the move and fight flags. Two gaps govern the columns and a reach governs the fights, and
 * many cases sit exactly on those limits. Tanks travel up the road's distance and units travel
 * down it.
 */
#include <limits>

#include "RoadScene.h"

namespace yf::test {
namespace {

// Road of 128 units: percents that are multiples of 1/128 give exact distances.
constexpr double At(float distance) { return distance / 128.0; }

// The gap is signed, the earlier tank's distance minus the later one's, and the later tank moves
// when it is at least 4. 32 - 28 = 4 moves, 32 - 28.5 = 3.5 is held, and 28 - 32 = -4 is held too,
// although the tanks are 4 apart.
TEST(RoadController, TankSpacingHoldsTheRearTankBelowTheGap) {
    struct Case {
        const char* name;
        float first, second;
        bool secondMoves;
    };
    // distanceBetweenTanks 4.
    for (Case c : {Case{"exactly the gap", 32, 28, true}, Case{"closer than the gap", 32, 28.5f, false},
                   Case{"joined ahead of the tank before it", 28, 32, false}}) {
        RoadScene road;
        GameObject& a = road.Tank("A", At(c.first));
        GameObject& b = road.Tank("B", At(c.second));
        road.ctx.StepFrames(1);
        EXPECT_TRUE(RoadScene::Drive(a).isMoveEnabled) << c.name << ": the first tank is never held";
        EXPECT_EQ(RoadScene::Drive(b).isMoveEnabled, c.secondMoves) << c.name;
        // Exact comparison works because dividing by 128 loses no bits and these tanks do not
        // drive.
        EXPECT_EQ(road.rc->roadTankDistances(), (std::vector<float>{c.first, c.second})) << c.name;
    }
}

TEST(RoadController, ATankThatGetsItsDriveAfterJoiningIsHeldByTheGap) {
    RoadScene road;
    road.Tank("A", At(32));
    GameObject& b = road.ctx.Make("B");
    PathFollower& f = b.AddComponent<PathFollower>();
    f.SetPath(road.path);
    f.SetPercent(At(30));
    // B joins without a TankController, and the frame that follows runs with nothing to hold. The
    // controller must find the drive once it is added, rather than only at joining; at 30 it is 2
    // behind A, short of the gap of 4.
    road.rc->AddRoadTank(b.transform());
    road.ctx.StepFrames(1);
    TankController& drive = b.AddComponent<TankController>();
    road.ctx.StepFrames(1);
    EXPECT_FALSE(drive.isMoveEnabled);
}

// Unlike tank spacing, the sign does not matter: 85 and 75 are both 5 from 80 and may walk, while
// 84.5 (4.5 away) and 76 (4 away) are held.
TEST(RoadController, UnitSpacingUsesTheAbsoluteGap) {
    struct Case {
        const char* name;
        float first, second;
        bool secondMoves;
    };
    // distanceBetweenSoldierUnit 5; units walk towards the start, so "behind" is further along.
    for (Case c : {Case{"exactly the gap behind", 80, 85, true}, Case{"closer behind", 80, 84.5f, false},
                   Case{"closer on the far side", 80, 76, false}, Case{"exactly the gap on the far side", 80, 75, true}}) {
        RoadScene road;
        SoldierUnit& u1 = road.UnitAt(c.first);
        SoldierUnit& u2 = road.UnitAt(c.second);
        road.ctx.StepFrames(1);
        EXPECT_TRUE(RoadScene::Walking(u1)) << c.name;
        EXPECT_EQ(RoadScene::Walking(u2), c.secondMoves) << c.name;
    }
}

// The comparison is strict and ignores direction: 40 and 24 are exactly 8 from the tank and start
// nothing, while 39.5 and 24.5 are 7.5 away and do.
TEST(RoadController, FightStartsOnlyWithinReachMeasuredEitherWay) {
    struct Case {
        const char* name;
        float tank, unit;
        bool fights;
    };
    // distanceBetweenSoldierUnitAndTank 8.
    for (Case c : {Case{"exactly the reach", 32, 40, false}, Case{"just within", 32, 39.5f, true},
                   Case{"unit walked past the tank", 32, 24.5f, true}, Case{"far past", 32, 24, false}}) {
        RoadScene road;
        GameObject& tank = road.Tank("A", At(c.tank));
        SoldierUnit& unit = road.UnitAt(c.unit);
        road.ctx.StepFrames(1);
        EXPECT_EQ(road.rc->fighting(), c.fights) << c.name;
        TankFightController& fight = RoadScene::Fight(tank);
        EXPECT_EQ(fight.onFight, c.fights) << c.name;
        EXPECT_EQ(RoadScene::Drive(tank).isMoveEnabled, !c.fights) << c.name;
        EXPECT_EQ(RoadScene::Walking(unit), !c.fights) << c.name;
        EXPECT_EQ(unit.fighting(), c.fights) << c.name;
        if (!c.fights) continue;
        EXPECT_EQ(fight.targetSoldierUnit.Get(), &unit) << c.name;
        // Both sides must point at each other: the tank at the unit, and the unit's soldiers at
        // the tank's object.
        EXPECT_EQ(unit.soldierList()[0]->enemyTank(), tank.handle()) << c.name;
    }
}

TEST(RoadController, LeadingTankFightsAndNoSecondFightStarts) {
    RoadScene road;
    // Two tanks at the same distance: the one that joined first leads.
    GameObject& a = road.Tank("A", At(32));
    GameObject& b = road.Tank("B", At(32));
    SoldierUnit& first = road.UnitAt(36);
    road.ctx.StepFrames(1);
    ASSERT_TRUE(RoadScene::Fight(a).onFight);
    EXPECT_FALSE(RoadScene::Fight(b).onFight);

    // However close others come while the fight runs, nothing else is fought.
    GameObject& c = road.Tank("C", At(40));
    // Only 1 from tank C and 7 from tank B, so either pair would fight if a second fight could
    // start.
    SoldierUnit& second = road.UnitAt(39);
    road.ctx.Step(0.5);
    EXPECT_TRUE(RoadScene::Fight(a).onFight);
    EXPECT_FALSE(RoadScene::Fight(b).onFight);
    EXPECT_FALSE(RoadScene::Fight(c).onFight);
    EXPECT_TRUE(first.fighting());
    EXPECT_FALSE(second.fighting());
}

TEST(RoadController, AFightHoldsEveryTankBehindItAndItsEndReleasesTheTankThatFought) {
    struct Case {
        const char* name;
        bool failFirst;
    };
    for (Case c : {Case{"the unit is beaten", false}, Case{"the game fails during the fight", true}}) {
        RoadScene road;
        // A joined first, far back; B joined ahead of it, within reach of the unit, and fights.
        GameObject& a = road.Tank("A", At(10), {.drives = true});
        GameObject& b = road.Tank("B", At(30), {.drives = true});
        SoldierUnit& unit = road.UnitAt(36);
        road.ctx.StepFrames(1);
        ASSERT_TRUE(RoadScene::Fight(b).onFight) << c.name;

        // A is first in the list, so the spacing rule never holds it: the fight does, the gap
        // short of the tank that fights.
        road.ctx.Step(3);
        const float step = 10.0f / 240.0f;
        EXPECT_LE(RoadScene::DistanceOf(a), 30 - 4 + step + 1e-3f) << c.name;
        EXPECT_GT(RoadScene::DistanceOf(a), 30 - 4 - step - 1e-3f) << c.name;
        EXPECT_EQ(RoadScene::DistanceOf(b), 30) << c.name << ": the tank that fights stands";
        EXPECT_FALSE(RoadScene::Drive(b).isMoveEnabled) << c.name;

        if (c.failFirst) road.ctx.scene().FindObjectOfType<GameManager>()->OnGameFail.Invoke();
        RoadScene::KillAll(unit);
        // An emptied unit keeps the fight for one second, or 240 frames. The bound of 300 lets the
        // test fail instead of looping forever.
        for (int frame = 0; frame < 300 && road.rc->fighting(); ++frame) road.ctx.StepFrames(1);
        EXPECT_FALSE(road.rc->fighting()) << c.name;
        EXPECT_FALSE(RoadScene::Fight(b).onFight) << c.name;
        EXPECT_FALSE(RoadScene::Fight(b).targetSoldierUnit) << c.name;
        // B is freed even after a failure, since no tank stands ahead of it.
        EXPECT_TRUE(RoadScene::Drive(b).isMoveEnabled) << c.name;
        // A failure's hold outlasts the fight's.
        EXPECT_EQ(RoadScene::Drive(a).isMoveEnabled, !c.failFirst) << c.name;
    }
}

// The unit stands at 34: a next tank at 28 is 6 away and takes up the fight, one at 16 is 18 away
// and does not. The unit's speed of 1 shifts it by only 1/240 a frame, too little to change either
// case.
TEST(RoadController, DestroyedTankReleasesTheNextTankAndTheUnitWalksOn) {
    struct Case {
        const char* name;
        float next;
        bool nextFights;
    };
    for (Case c : {Case{"next tank within reach", 28, true}, Case{"next tank out of reach", 16, false}}) {
        RoadScene road;
        GameObject& a = road.Tank("A", At(32));
        GameObject& b = road.Tank("B", At(c.next));
        SoldierUnit& unit = road.UnitAt(34, {.walkSpeed = 1});
        road.ctx.StepFrames(1);
        ASSERT_TRUE(RoadScene::Fight(a).onFight) << c.name;
        // Cleared by hand, so that the later check proves the release switched it on.
        RoadScene::Drive(b).isMoveEnabled = false;

        RoadScene::Fight(a).TakeDamage(1e9f);
        // No frame has run since the damage, so the removal, the end of the fight and the release
        // all have to happen within TakeDamage.
        EXPECT_EQ(road.rc->roadTanks().size(), 1u) << c.name;
        EXPECT_FALSE(road.rc->fighting()) << c.name;
        EXPECT_TRUE(RoadScene::Walking(unit)) << c.name;
        EXPECT_FALSE(unit.fighting()) << c.name;
        EXPECT_FALSE(unit.soldierList()[0]->isFighting) << c.name;
        EXPECT_TRUE(RoadScene::Drive(b).isMoveEnabled) << c.name;

        road.ctx.StepFrames(1);
        // The new fight comes from the controller's next frame, not from the release.
        EXPECT_EQ(RoadScene::Fight(b).onFight, c.nextFights) << c.name;
        EXPECT_EQ(unit.fighting(), c.nextFights) << c.name;
        EXPECT_EQ(RoadScene::Walking(unit), !c.nextFights) << c.name;
    }
}

TEST(RoadController, EmptiedUnitHoldsTheFightOneSecondThenGoes) {
    // Reach 8 and unit gap 10: the second unit is held by the first but out of the tank's reach.
    RoadScene road(128, 1.0f / 240.0f, 4, 10, 8);
    GameObject& tank = road.Tank("A", At(32));
    SoldierUnit& first = road.UnitAt(34, {}, 2);
    SoldierUnit& second = road.UnitAt(42);
    road.ctx.StepFrames(1);
    ASSERT_TRUE(road.rc->fighting());
    ASSERT_FALSE(RoadScene::Walking(second));
    // Kept because the object is destroyed during the test and the reference first then dangles.
    const ObjectHandle firstObject = first.gameObject().handle();

    RoadScene::KillAll(first);
    // With no soldiers left, the unit reports the largest float as its distance and the zero
    // vector as its middle.
    EXPECT_EQ(first.GetMinimumDistance(), std::numeric_limits<float>::max());
    EXPECT_EQ(first.GetMiddleOfUnit(), Vector3::zero());
    road.ctx.StepFrames(1);
    // The empty unit's distance is the largest float, so the one behind walks at once.
    EXPECT_TRUE(RoadScene::Walking(second));
    // Together with the frame before, 239 frames have passed since the deaths: one short of a
    // second, so the unit and the fight must still be there.
    road.ctx.StepFrames(238);
    EXPECT_TRUE(firstObject.IsAlive());
    EXPECT_TRUE(road.rc->fighting());
    EXPECT_FALSE(RoadScene::Drive(tank).isMoveEnabled);

    road.ctx.StepFrames(1);  // one second after the last death
    EXPECT_FALSE(firstObject.IsAlive());
    EXPECT_FALSE(road.rc->fighting());
    EXPECT_TRUE(RoadScene::Drive(tank).isMoveEnabled);
    ASSERT_EQ(road.rc->roadSoldierUnits().size(), 1u);
    EXPECT_EQ(road.rc->roadSoldierUnits()[0].Get(), &second);
    // The distances must shrink together with the list of units they belong to.
    EXPECT_EQ(road.rc->roadSoldierDistances().size(), 1u);
}

TEST(RoadController, UnitWithSoldiersLeftNeverEndsTheFight) {
    RoadScene road;
    road.Tank("A", At(32));
    SoldierUnit& unit = road.UnitAt(34, {.fireRate = 100}, 3);
    road.ctx.StepFrames(1);
    unit.soldierList()[0]->TakeDamage(1e9f);
    // A dead soldier leaves the list at once, so index 0 is now another one. Two of the three die
    // this way.
    unit.soldierList()[0]->TakeDamage(1e9f);
    // Well past the one second that an empty unit would last.
    road.ctx.Step(3);
    EXPECT_TRUE(unit.gameObject().handle().IsAlive());
    EXPECT_TRUE(road.rc->fighting());
    EXPECT_EQ(unit.soldierList().size(), 1u);
}

TEST(RoadController, FightingTankDyingAfterTheLastUnitWentReleasesTheNextTank) {
    RoadScene road;
    GameObject& a = road.Tank("A", At(32));
    GameObject& b = road.Tank("B", At(20));
    SoldierUnit& unit = road.UnitAt(34);
    road.ctx.StepFrames(1);
    ASSERT_TRUE(RoadScene::Fight(a).onFight);
    RoadScene::KillAll(unit);
    // Just over the second an empty unit lasts, so the unit is destroyed here and its reference
    // must not be used afterwards.
    road.ctx.Step(1.1);
    ASSERT_TRUE(road.rc->roadSoldierUnits().empty());
    RoadScene::Drive(b).isMoveEnabled = false;

    // No unit is left to pass to DisableFight: the next tank is released with an empty one.
    RoadScene::Fight(a).TakeDamage(1e9f);
    EXPECT_TRUE(RoadScene::Drive(b).isMoveEnabled);
    EXPECT_FALSE(RoadScene::Fight(b).onFight);
    ASSERT_EQ(road.rc->roadTanks().size(), 1u);
    EXPECT_EQ(road.rc->roadTanks()[0].object(), b.handle());
    // Further frames must not start a fight against a unit that is no longer on the road.
    road.ctx.StepFrames(2);
    EXPECT_FALSE(road.rc->fighting());
}

TEST(RoadController, WhatIsGoneLeavesTheRoadAndBlocksNoFight) {
    // A unit or tank can go without a fight's end: a unit released by a level that is removed
    // goes with it.
    RoadScene road;
    GameObject& goneTank = road.Tank("Gone", At(10));
    SoldierUnit& goneUnit = road.UnitAt(100);
    road.ctx.StepFrames(1);
    // Destroyed directly, without damage, so no death handling tells the controller. They stood 90
    // apart and were not fighting.
    road.ctx.scene().Destroy(goneTank);
    road.ctx.scene().Destroy(goneUnit.gameObject());
    road.ctx.StepFrames(1);

    GameObject& tank = road.Tank("A", At(32));
    SoldierUnit& unit = road.UnitAt(36);
    road.ctx.StepFrames(1);
    // The entries of the destroyed pair must be dropped, leaving the new pair alone in the lists.
    // At 32 and 36 they are 4 apart and fight.
    ASSERT_EQ(road.rc->roadTanks().size(), 1u);
    EXPECT_EQ(road.rc->roadTanks()[0].object(), tank.handle());
    ASSERT_EQ(road.rc->roadSoldierUnits().size(), 1u);
    EXPECT_EQ(road.rc->roadSoldierUnits()[0].Get(), &unit);
    EXPECT_EQ(road.rc->roadTankDistances().size(), 1u);
    EXPECT_EQ(road.rc->roadSoldierDistances().size(), 1u);
    EXPECT_TRUE(road.rc->fighting());
    EXPECT_TRUE(RoadScene::Fight(tank).onFight);
}

// Destroys one side in the middle of a fight without killing it. The controller has to notice the
// loss by itself and free whoever remains. Tank B at 20 is 16 from the unit, so no new fight hides
// the result.
TEST(RoadController, AFightWhoseSideIsGoneEnds) {
    struct Case {
        const char* name;
        bool unitGoes;
    };
    for (Case c : {Case{"the unit goes", true}, Case{"the tank goes", false}}) {
        RoadScene road;
        GameObject& tank = road.Tank("A", At(32));
        GameObject& next = road.Tank("B", At(20));
        SoldierUnit& unit = road.UnitAt(36, {.walkSpeed = 1});
        road.ctx.StepFrames(1);
        ASSERT_TRUE(road.rc->fighting()) << c.name;
        road.ctx.scene().Destroy(c.unitGoes ? unit.gameObject() : tank);
        road.ctx.StepFrames(2);
        EXPECT_FALSE(road.rc->fighting()) << c.name;
        if (c.unitGoes) {
            EXPECT_TRUE(RoadScene::Drive(tank).isMoveEnabled) << c.name;
            EXPECT_FALSE(RoadScene::Fight(tank).onFight) << c.name;
        } else {
            EXPECT_TRUE(RoadScene::Walking(unit)) << c.name;
            EXPECT_FALSE(unit.fighting()) << c.name;
            EXPECT_TRUE(RoadScene::Drive(next).isMoveEnabled) << c.name;
        }
    }
}

// After a failure the first of each column stops where it is and the followers close up to their
// gap. B needs 26 units at speed 10, or 2.6 seconds, and the second unit needs 7 at speed 2, or
// 3.5 seconds, so five seconds are enough for both. The columns end more than 60 - 1 units apart,
// far beyond the reach of a fight.
TEST(RoadController, AfterFailTheColumnsCloseUpAndHalt) {
    RoadScene road;
    GameObject& a = road.Tank("A", At(40), {.drives = true});
    GameObject& b = road.Tank("B", At(10), {.drives = true});
    SoldierUnit& u1 = road.UnitAt(100, {.walkSpeed = 2});
    SoldierUnit& u2 = road.UnitAt(112, {.walkSpeed = 2});
    road.ctx.StepFrames(1);
    ASSERT_TRUE(RoadScene::Drive(b).isMoveEnabled);
    ASSERT_TRUE(RoadScene::Walking(u2));

    // The road controller hears of the failure through the game manager's event.
    road.ctx.scene().FindObjectOfType<GameManager>()->OnGameFail.Invoke();
    // Read before any frame runs, so even one step by a leader after the failure would show.
    const float aAt = RoadScene::DistanceOf(a), u1At = u1.GetMinimumDistance();
    road.ctx.Step(5);
    const float bAt = RoadScene::DistanceOf(b), u2At = u2.GetMinimumDistance();
    EXPECT_EQ(RoadScene::DistanceOf(a), aAt);
    EXPECT_EQ(u1.GetMinimumDistance(), u1At);
    // Each stops within one frame's step short of its gap.
    const float tankStep = 10.0f / 240.0f, unitStep = 2.0f / 240.0f;
    EXPECT_GT(aAt - bAt, 4 - tankStep - 1e-3f);
    EXPECT_LT(aAt - bAt, 4 + 1e-4f);
    EXPECT_GT(u2At - u1At, 5 - unitStep - 1e-3f);
    EXPECT_LT(u2At - u1At, 5);
    // Two more seconds show that the columns have halted rather than merely slowed.
    road.ctx.Step(2);
    EXPECT_EQ(RoadScene::DistanceOf(b), bAt);
    EXPECT_EQ(u2.GetMinimumDistance(), u2At);
    EXPECT_FALSE(road.rc->fighting());
}

TEST(RoadController, AfterSetRoadControllerOldTanksAndUnitsAreIgnored) {
    RoadScene road;
    GameObject& a = road.Tank("A", At(32));
    GameObject& b = road.Tank("B", At(30));
    SoldierUnit& unit = road.UnitAt(60);
    road.ctx.StepFrames(1);
    ASSERT_FALSE(RoadScene::Drive(b).isMoveEnabled);

    GameObject& next = road.ctx.Make("NextRoad");
    Path& nextPath = next.AddComponent<Path>();
    nextPath.SetPoints({{0, 0, 50}, {64, 0, 50}});
    // Switching the path empties the lists of tanks and units and takes the new road's length; the
    // old objects stay in the scene.
    road.rc->SetRoadController(&nextPath);
    EXPECT_EQ(road.rc->roadLength(), nextPath.length());
    // B is 2 behind A and would be held again on the next frame if it were still on the list.
    RoadScene::Drive(b).isMoveEnabled = true;
    // Puts the old unit 1 from tank A, well within reach, so a fight would start if the controller
    // still followed the two.
    for (const Ref<Soldier>& s : unit.soldierList()) s->currentDistance = 33;
    road.ctx.Step(0.5);
    EXPECT_TRUE(RoadScene::Drive(b).isMoveEnabled);
    EXPECT_FALSE(road.rc->fighting());
    EXPECT_FALSE(RoadScene::Fight(a).onFight);
    EXPECT_TRUE(road.rc->roadTanks().empty());
    EXPECT_TRUE(road.rc->roadSoldierUnits().empty());
}

}  // namespace
}  // namespace yf::test
