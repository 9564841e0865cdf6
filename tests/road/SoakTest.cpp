/*
 * Repeats the same pair of fights on a single road and compares the engine's counts with those
 * taken before the first round, so that whatever a fight leaves alive shows up as a number that
 * does not return. StepUntil drives the frames up to an event, and a fixed wait at the end of each
 * round lets the remains disappear before counting.
 */
#include <functional>

#include "RoadScene.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/tween/TweenManager.h"

namespace yf::test {
namespace {

// Steps until `done` holds; false after `seconds` without it.
bool StepUntil(RoadScene& road, double seconds, const std::function<bool()>& done) {
    // Counts simulated time, so 0.1 seconds at 120 frames per second is about 12 steps. The check
    // after the loop still catches an event in the last step.
    for (double t = 0; t < seconds; t += road.ctx.engine.deltaTime()) {
        if (done()) return true;
        road.ctx.StepFrames(1);
    }
    return done();
}

// Fight after fight on one road: a weak tank is shot to pieces by a unit, then a strong one wipes
// the unit out and leaves the road. Once the effects, bodies and wrecks have had their time, the
// scene is back to what it was before the round.
TEST(RoadSoak, FightsInARowLeaveNothingBehind) {
    constexpr int kRounds = 12;
    RoadScene road(128, 1.0f / 120.0f);
    const TemplateRef unitTemplate =
        UnitTemplate({.walkSpeed = 2, .health = 30, .damage = 10, .fireRate = 0.5f}, {{0, 0, -1}, {-1.5f, 0, 0}, {-3, 0, 1}});
    Scene& scene = road.ctx.scene();
    // The baselines already include the managers and the road, but no unit or tank.
    const size_t objects = scene.objectCount();
    const size_t tweens = road.ctx.engine.tweens().activeCount();
    const size_t routines = road.ctx.engine.routines().runningCount();
    const size_t bodies = road.ctx.engine.physics().bodyCount();
    const size_t colliders = road.ctx.engine.physics().colliderCount();

    int fights = 0;
    for (int round = 0; round < kRounds; ++round) {
        SoldierUnit& unit = road.Unit(unitTemplate);
        // The reference dangles once the unit is destroyed, so its end is watched through a
        // handle.
        const ObjectHandle unitObject = unit.gameObject().handle();
        road.ctx.Step(0.5);
        auto tankBefore = [&](const std::string& name, TankSettings s) -> GameObject& {
            // Six units before the nearest soldier is inside the default fight gap of 8, so the
            // fight starts without the tank having to drive.
            return road.Tank(name, (unit.GetMinimumDistance() - 6) / road.length(), s);
        };

        // Two hits of 10 finish this tank, and its zero damage leaves the unit whole for the
        // second fight.
        GameObject& weak = tankBefore("Weak" + std::to_string(round), {.fireRate = 0.5f, .damage = 0, .health = 20});
        const ObjectHandle weakObject = weak.handle();
        ASSERT_TRUE(StepUntil(road, 0.1, [&] { return road.rc->fighting(); })) << round;
        ASSERT_TRUE(StepUntil(road, 10, [&] { return !weakObject.IsAlive(); })) << round;
        ++fights;
        ASSERT_TRUE(unitObject.IsAlive()) << round;
        EXPECT_TRUE(RoadScene::Walking(unit)) << round;

        // Even at the lowest damage factor of 0.75 a bullet takes 37.5, more than a soldier's 30
        // health.
        GameObject& strong = tankBefore("Strong" + std::to_string(round), {.fireRate = 0.3f, .damage = 50, .health = 1e6f});
        ASSERT_TRUE(StepUntil(road, 0.1, [&] { return road.rc->fighting(); })) << round;
        ASSERT_TRUE(StepUntil(road, 10, [&] { return !unitObject.IsAlive(); })) << round;
        ++fights;
        EXPECT_FALSE(road.rc->fighting()) << round;
        EXPECT_TRUE(RoadScene::Drive(strong).isMoveEnabled) << round;
        // This tank survived its fight, so the test takes it off the road before destroying it.
        road.rc->RemoveRoadTank(strong.transform());
        scene.Destroy(strong);

        // Longer than the bullets' 1 second, the explosions' 1.5 and the roughly 2.5 a fallen
        // soldier remains.
        road.ctx.Step(5);
        EXPECT_EQ(scene.objectCount(), objects) << round;
        for (const char* leftover : {"Bullet", "EnemyBullet", "Explosion", "Soldier0", "Soldier1", "Soldier2"})
            EXPECT_EQ(scene.FindByName(leftover), nullptr) << leftover << " after round " << round;
        EXPECT_EQ(road.ctx.engine.tweens().activeCount(), tweens) << round;
        EXPECT_EQ(road.ctx.engine.routines().runningCount(), routines) << round;
        EXPECT_EQ(road.ctx.engine.physics().bodyCount(), bodies) << round;
        EXPECT_EQ(road.ctx.engine.physics().colliderCount(), colliders) << round;
        EXPECT_TRUE(road.rc->roadTanks().empty()) << round;
        EXPECT_TRUE(road.rc->roadSoldierUnits().empty()) << round;
    }
    EXPECT_EQ(fights, 2 * kRounds);
    // Without these two, a run that made no effects at all would pass the leftover checks.
    EXPECT_FALSE(EffectSpy::Named("Explosion").empty());
    EXPECT_FALSE(EffectSpy::Named("EnemyBullet").empty());
}

}  // namespace
}  // namespace yf::test
