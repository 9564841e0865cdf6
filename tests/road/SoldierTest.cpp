/*
 * Checks how soldiers walk, form up, take damage, die and shoot, both alone and under a
 * SoldierUnit's orders. Tests build a RoadScene, clone a unit and step one frame, after which the
 * unit is formed up and on the road. Where the game draws random numbers, a test copies the
 * engine's generator beforehand and makes the same draws itself, so it can expect exact values.
 * Shots are followed through the EffectSpy log, whose frame numbers are turned into seconds.
 */
#include <limits>

#include "RoadScene.h"

namespace yf::test {
namespace {

// Must equal RoadScene's default frame duration, which the tests here run with.
constexpr float kFrame = 1.0f / 240.0f;

// Seconds counted by `frames` frame durations, in double so a whole second of frames reads above 1.
double FramesToSeconds(uint64_t frames) { return static_cast<double>(frames) * kFrame; }

// Uses at(), so an empty unit throws here and does not hand out a bad reference.
Soldier& OnlySoldier(SoldierUnit& unit) { return *unit.soldierList().at(0); }

TEST(Soldier, StartsAtThePathsEndAndWalksTowardsItsStartFacingTheWay) {
    RoadScene road;
    // A copy taken before the unit is made, so its next draw matches the one that picks the
    // animator's starting point in the walk cycle.
    Random expected = road.ctx.engine.random();
    SoldierUnit& unit = road.Unit(UnitTemplate({.walkSpeed = 4}, {{0, 0, 0}}));
    Soldier& soldier = OnlySoldier(unit);
    Animator& animator = *soldier.gameObject().GetComponent<Animator>();
    EXPECT_EQ(soldier.currentDistance, road.length());
    EXPECT_EQ(soldier.gameObject().GetComponent<PathFollower>()->path().Get(), road.path.Get());
    EXPECT_EQ(animator.currentState().name, "Walk");
    EXPECT_EQ(animator.currentState().normalizedTime, expected.Range(0, 1));
    // Cloning alone does not set a soldier walking. The unit gives that order in its first frame.
    EXPECT_FALSE(soldier.moving());

    road.ctx.StepFrames(1);
    EXPECT_TRUE(soldier.moving());
    EXPECT_TRUE(animator.GetBool("IsMoving"));
    // Together with the frame above this makes 240 frames, one second, so at speed 4 the soldier
    // has gone from 128 to 124.
    road.ctx.StepFrames(239);
    EXPECT_NEAR(soldier.currentDistance, road.length() - 4, 1e-3f);
    ExpectNear(soldier.transform().position(), {road.length() - 4, 0, 0}, 1e-3f);
    ExpectNear(soldier.transform().forward(), Vector3::left(), 1e-5f);

    // Dead, its follower is off: it stays put although it was never told to stand.
    soldier.TakeDamage(1e9f);
    const Vector3 lying = soldier.transform().position();
    const float distance = soldier.currentDistance;
    road.ctx.Step(1);
    EXPECT_TRUE(soldier.moving());
    EXPECT_EQ(soldier.currentDistance, distance);
    EXPECT_EQ(soldier.transform().position(), lying);
}

TEST(Soldier, MoveEnabledTouchesTheAnimatorOnlyOnAChange) {
    RoadScene road;
    Soldier& soldier = OnlySoldier(road.UnitAt(60));
    road.ctx.StepFrames(1);
    Animator& animator = *soldier.gameObject().GetComponent<Animator>();
    ASSERT_TRUE(soldier.moving());
    // A value set behind the soldier's back survives a call that changes nothing.
    animator.SetBool("IsMoving", false);
    soldier.MoveEnabled(true);
    EXPECT_FALSE(animator.GetBool("IsMoving"));
    // The same for the other direction: the first call is a real change and writes false, the
    // second is a repeat and leaves the planted true alone.
    animator.SetBool("IsMoving", true);
    soldier.MoveEnabled(false);
    EXPECT_FALSE(animator.GetBool("IsMoving"));
    animator.SetBool("IsMoving", true);
    soldier.MoveEnabled(false);
    EXPECT_TRUE(animator.GetBool("IsMoving"));
}

TEST(SoldierUnit, FormationSlotsOffsetAlongAndAcrossThePath) {
    struct Case {
        Vector3 slot;
        float addedDistance;
        Vector2 followerOffset;
    };
    // A slot's x is added to the distance along the path, its z becomes the follower's sideways
    // offset and its y is dropped. So {2, 5, -1} gives 2 more distance and an offset of {-1, 0}.
    const Case cases[] = {
        {{-3, 0, 0}, -3, {0, 0}},
        {{0, 0, 2}, 0, {2, 0}},
        {{0, 5, 0}, 0, {0, 0}},
        {{2, 5, -1}, 2, {-1, 0}},
    };
    std::vector<Vector3> slots;
    for (const Case& c : cases) slots.push_back(c.slot);
    RoadScene road;
    SoldierUnit& unit = road.Unit(UnitTemplate({}, slots));
    road.ctx.StepFrames(1);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Soldier& s = *unit.soldierList()[i];
        // The walk speed is zero here, so the frame just stepped adds nothing and the comparison
        // can be exact.
        EXPECT_EQ(s.currentDistance - road.length(), cases[i].addedDistance) << i;
        EXPECT_EQ(s.gameObject().GetComponent<PathFollower>()->offset(), cases[i].followerOffset) << i;
        EXPECT_TRUE(s.moving()) << i;
    }
    ASSERT_EQ(road.rc->roadSoldierUnits().size(), 1u);
    EXPECT_EQ(road.rc->roadSoldierUnits()[0].Get(), &unit);
}

TEST(SoldierUnit, SoldiersStandInFormationFromTheirFirstFrameThoughHeld) {
    RoadScene road;
    // A unit just ahead holds the new one by the spacing rule in its first frame, so no soldier
    // takes a step that could place it.
    road.UnitAt(126);
    const std::vector<Vector3> slots{{-3, 0, 0}, {0, 0, 2}, {-1.5f, 0, -1}};
    SoldierUnit& unit = road.Unit(UnitTemplate({.walkSpeed = 2}, slots));
    for (const Ref<Soldier>& s : unit.soldierList())
        ExpectNear(s->transform().position(), {road.length(), 0, 0}, 1e-4f, "on the path's end at creation");
    road.ctx.StepFrames(1);
    // Guards the premise of the test: had the unit walked, a step could have placed the soldiers
    // and hidden a missing placement.
    ASSERT_FALSE(RoadScene::Walking(unit));
    // The path runs along +x, so its right is world -z; the soldiers face the way they walk.
    for (size_t i = 0; i < slots.size(); ++i) {
        const Transform& t = unit.soldierList()[i]->transform();
        // On the 128-unit road the slot {-1.5, 0, -1} comes out at x 126.5 and z 1.
        ExpectNear(t.position(), {road.length() + slots[i].x, 0, -slots[i].z}, 1e-4f, "slot " + std::to_string(i));
        ExpectNear(t.forward(), Vector3::left(), 1e-5f, "slot " + std::to_string(i));
    }
}

TEST(SoldierUnit, DistanceAndMiddleFollowTheLivingSoldiers) {
    RoadScene road;
    // The path runs along +x, so its right is world -z: a sideways offset of 3 is z = -3.
    SoldierUnit& unit = road.Unit(UnitTemplate({}, {{-3, 0, 0}, {0, 0, 0}, {-1, 0, 3}}));
    road.ctx.StepFrames(1);
    const float L = road.length();
    // Soldiers walk towards the start, so the smallest distance belongs to the one in front, here
    // 125.
    EXPECT_EQ(unit.GetMinimumDistance(), L - 3);
    // The average of the positions: x is (125 + 128 + 127) / 3, about 126.67, and z is (0 + 0 - 3)
    // / 3.
    ExpectNear(unit.GetMiddleOfUnit(), {(L - 3 + L + L - 1) / 3, 0, -1}, 1e-4f);

    unit.soldierList()[0]->TakeDamage(1e9f);
    EXPECT_EQ(unit.GetMinimumDistance(), L - 1);
    // The dead soldier counts no more, although its body is still in the scene: x is (128 + 127) /
    // 2 = 127.5 and z is -3 / 2.
    ExpectNear(unit.GetMiddleOfUnit(), {(L + L - 1) / 2, 0, -1.5f}, 1e-4f);

    RoadScene::KillAll(unit);
    // With no one left the minimum is the largest float, so the unit compares as farther away than
    // a tank on the road.
    EXPECT_EQ(unit.GetMinimumDistance(), std::numeric_limits<float>::max());
    EXPECT_EQ(unit.GetMiddleOfUnit(), Vector3::zero());
    // An empty unit's orders reach no one and change only its own flag.
    unit.MoveEnabled(true);
    unit.TakeDamage(50);
    GameObject& tank = road.Tank("A", 0.25, {.onRoad = false});
    unit.EnableFight(tank.transform());
    EXPECT_TRUE(unit.fighting());
    unit.DisableFigt();
    EXPECT_FALSE(unit.fighting());
}

TEST(SoldierUnit, DistanceLeavesOutASoldierWhoseObjectWentWhileListed) {
    RoadScene road;
    SoldierUnit& unit = road.Unit(UnitTemplate({}, {{-3, 0, 0}, {0, 0, 0}}));
    road.ctx.StepFrames(1);
    const float L = road.length();
    EXPECT_EQ(unit.GetMinimumDistance(), L - 3);
    GameObject& first = unit.soldierList()[0]->gameObject();
    // Destroyed and not killed, so the unit does not drop the soldier from its list.
    first.scene().Destroy(first);
    road.ctx.StepFrames(1);
    ASSERT_EQ(unit.soldierList().size(), 2u);
    // The entry remains but its reference tests false. The distance has to step over it, going
    // from 125 to 128.
    EXPECT_FALSE(unit.soldierList()[0]);
    EXPECT_EQ(unit.GetMinimumDistance(), L);
}

TEST(SoldierUnit, AnOrderReachesASoldierToldOtherwiseMeanwhile) {
    // The unit passes over an order its soldiers already follow; one told otherwise by anyone
    // else, since, must still get it.
    RoadScene road;
    SoldierUnit& unit = road.UnitAt(60, {}, 3);
    road.ctx.StepFrames(1);
    Soldier& middle = *unit.soldierList()[1];
    const struct {
        const char* what;
        bool order, meanwhile;
    } cases[] = {{"stopped, then set walking", false, true}, {"walking, then stopped", true, false}};
    for (const auto& c : cases) {
        unit.MoveEnabled(c.order);
        // The repeat brings the unit to the point where it would pass the order over. Only then is
        // the middle soldier told otherwise, and the third call must reach it all the same.
        unit.MoveEnabled(c.order);
        middle.MoveEnabled(c.meanwhile);
        unit.MoveEnabled(c.order);
        for (const Ref<Soldier>& s : unit.soldierList()) EXPECT_EQ(s->moving(), c.order) << c.what;
        EXPECT_EQ(middle.gameObject().GetComponent<Animator>()->GetBool("IsMoving"), c.order) << c.what;
    }
}

TEST(SoldierUnit, EveryBulletHitsEachSoldierOnceWithItsOwnFactor) {
    RoadScene road;
    SoldierUnit& unit = road.Unit(UnitTemplate({.health = 100}, {{0, 0, 0}, {0, 0, 1}, {0, 0, 2}}));
    road.ctx.StepFrames(1);
    // A copy, since the soldier that dies leaves the unit's list but is still examined below.
    const std::vector<Ref<Soldier>> soldiers = unit.soldierList();
    // The first soldier is nearly dead: the bullet that kills it still reaches the other two.
    soldiers[0]->TakeDamage(95);

    // Copied before the first bullet. The loop below has to draw in the order of the unit's list
    // to get the same factors.
    Random draws = road.ctx.engine.random();
    std::vector<float> health{5, 100, 100};
    for (int bullet = 0; bullet < 2; ++bullet) {
        unit.TakeDamage(20);
        for (size_t i = 0; i < health.size(); ++i) {
            // The dead draw nothing: the first bullet takes three draws and the second two.
            if (health[i] <= 0) continue;
            const float factor = draws.Range(0.75f, 1.0f);
            ASSERT_GE(factor, 0.75f);
            health[i] = std::max(0.0f, health[i] - factor * 20);
        }
    }
    EXPECT_TRUE(soldiers[0]->isDead);
    EXPECT_EQ(soldiers[0]->healthLeft(), 0);
    for (size_t i = 1; i < 3; ++i) {
        EXPECT_EQ(soldiers[i]->healthLeft(), health[i]) << i;
        // Even with the smallest factor twice, 2 * 15 is lost, so at most 70 remains.
        EXPECT_LE(soldiers[i]->healthLeft(), 100 - 2 * 0.75f * 20) << i;
    }
    EXPECT_EQ(unit.soldierList().size(), 2u);
    // Exactly five draws were made: one per soldier per bullet.
    EXPECT_EQ(road.ctx.engine.random().NextU32(), draws.NextU32());
}

TEST(Soldier, DamageClampsAndDeathAtZero) {
    struct Case {
        float damage;
        float healthAfter;
        bool dies;
    };
    // With 10 health, 4 leaves 6, exactly 10 already kills, and 15 stops at 0 instead of going
    // negative. A new road for each case keeps the soldiers apart.
    for (Case c : {Case{4, 6, false}, Case{10, 0, true}, Case{15, 0, true}}) {
        RoadScene road;
        Soldier& soldier = OnlySoldier(road.UnitAt(60, {.health = 10}));
        road.ctx.StepFrames(1);
        soldier.TakeDamage(c.damage);
        EXPECT_EQ(soldier.healthLeft(), c.healthAfter) << c.damage;
        EXPECT_EQ(soldier.isDead, c.dies) << c.damage;
    }
}

TEST(Soldier, DeathFallsDetachedThenSinksAndGoes) {
    RoadScene road;
    SoldierUnit& unit = road.Unit(UnitTemplate({.walkSpeed = 2}, {{0, 0, 0}, {-1, 0, 1}}));
    road.ctx.Step(1);
    Soldier& soldier = *unit.soldierList()[1];
    GameObject& tank = road.Tank("A", 0.25, {.onRoad = false});
    // The soldier dies in the middle of a fight, so that the end of the fight and the forgotten
    // enemy can be checked too.
    unit.EnableFight(tank.transform());
    const Vector3 pose = soldier.transform().position();
    const Quaternion turn = soldier.transform().rotation();
    const ObjectHandle body = soldier.gameObject().handle();

    soldier.TakeDamage(1e9f);
    EXPECT_TRUE(soldier.isDead);
    EXPECT_FALSE(soldier.isFighting);
    EXPECT_FALSE(soldier.enemyTank());
    EXPECT_EQ(soldier.transform().parent(), nullptr);
    // Leaving the parent must not move the body: its world position and rotation stay as they were
    // before the hit.
    EXPECT_EQ(soldier.transform().position(), pose);
    EXPECT_EQ(soldier.transform().rotation(), turn);
    EXPECT_FALSE(soldier.gameObject().GetComponent<PathFollower>()->follow);
    EXPECT_EQ(unit.soldierList().size(), 1u);
    road.ctx.StepFrames(1);
    EXPECT_EQ(soldier.gameObject().GetComponent<Animator>()->currentState().name, "Death");

    // With the frame above this stops one frame short of 2.25 seconds after death, up to which the
    // body may not move.
    road.ctx.Step(2.25 - 2 * kFrame);
    ExpectNear(soldier.transform().position(), pose, 1e-6f, "lies still");
    road.ctx.Step(0.2);
    ASSERT_TRUE(body.IsAlive());
    // At about 2.45 seconds the body has sunk by more than one unit but still exists.
    EXPECT_LT(soldier.transform().position().y, pose.y - 1.0f);
    // Ends one frame past 2.5 seconds, by which time the object must be gone.
    road.ctx.Step(0.05 + 2 * kFrame);
    EXPECT_FALSE(body.IsAlive());
}

// A soldier facing a tank it stands right beside, firing every second.
class SoldierFireTest : public ::testing::Test {
protected:
    // The members below are initialised from this one and from each other, so their order of
    // declaration matters.
    RoadScene road;
    // At distance 32, with the soldier at 40. Off the road, the tank gets into a fight just by the
    // test's own EnableFight.
    GameObject& tank = road.Tank("A", 0.25, {.health = 1000, .onRoad = false});
    SoldierUnit& unit = road.UnitAt(40, {.damage = 10, .fireRate = 1});
    Soldier& soldier = OnlySoldier(unit);

    void SetUp() override { road.ctx.StepFrames(1); }
    float tankHealth() { return RoadScene::Fight(tank).health; }
};

TEST_F(SoldierFireTest, FirstShotWithinOnePeriodThenEveryPeriod) {
    // Copied before EnableFight, which draws the delay of the first shot.
    Random draws = road.ctx.engine.random();
    soldier.EnableFight(tank.transform());
    const float delay = draws.Range(0, 1);
    const uint64_t start = road.ctx.engine.frameCount();
    road.ctx.Step(3.5);
    const auto shots = EffectSpy::Named("EnemyBullet");
    ASSERT_GE(shots.size(), 3u);
    // The fight's frame k has counted k + 1 frame durations when it shoots.
    const double first = FramesToSeconds(shots[0].madeFrame - start + 1);
    EXPECT_GT(first, delay);
    // The shot falls on the first frame whose count exceeds the delay. A delay of 0.51 is 122.4
    // frames, so the 123rd fires, at 0.5125 seconds. The small extra allows for rounding.
    EXPECT_LE(first, delay + kFrame + 1e-5);
    for (size_t i = 1; i < shots.size(); ++i) {
        const double gap = FramesToSeconds(shots[i].madeFrame - shots[i - 1].madeFrame);
        // Gaps of 240 and 241 frames pass, while 239 would be too early.
        EXPECT_GT(gap, 1.0) << i;
        EXPECT_LE(gap, 1.0 + kFrame + 1e-5) << i;
    }
}

TEST_F(SoldierFireTest, BulletFliesPastTheHitPointAndDamagesOnArrival) {
    soldier.EnableFight(tank.transform());
    while (EffectSpy::Named("EnemyBullet").empty()) road.ctx.StepFrames(1);
    const Vector3 aim = soldier.transform().position() + Vector3::up() * 1.5f;
    // The target is the point of the tank's box nearest to a spot 1.5 above the soldier's feet,
    // not the tank's centre.
    const Vector3 hit = tank.GetComponent<BoxCollider>()->ClosestPoint(aim);
    const Vector3 muzzle = soldier.transform().Find("Muzzle")->position();
    // Points from the target to the muzzle, against the flight. The bullet's forward axis is
    // expected to lie along it.
    const Vector3 back = (muzzle - hit).normalized();

    road.ctx.StepFrames(1);  // the clone's Start sees the scale its maker gave it
    EffectSpy::Entry shot = EffectSpy::Named("EnemyBullet")[0];
    ExpectNear(shot.madeAt, muzzle, 1e-5f);
    ExpectNear(shot.scale, Vector3::one() * 0.5f, 1e-6f);
    ExpectNear(shot.rotation * Vector3::forward(), back, 1e-5f, "points back at the muzzle");
    // The bullet is still on its way, and damage is due when it arrives, not when it is fired.
    EXPECT_EQ(tankHealth(), 1000);

    road.ctx.Step(0.1);
    shot = EffectSpy::Named("EnemyBullet")[0];
    ASSERT_TRUE(shot.gone);
    // A flight takes 0.1 seconds, give or take a frame.
    EXPECT_NEAR(FramesToSeconds(shot.goneFrame - shot.madeFrame), 0.1, kFrame + 1e-5);
    // 1 to 2 units beyond the hit point, on the line from the muzzle.
    const float beyond = Vector3::Dot(hit - shot.goneAt, back);
    EXPECT_GE(beyond, 1 - 1e-4f);
    EXPECT_LE(beyond, 2 + 1e-4f);
    // Rebuilds the end point from that one number, which fails if the bullet strayed sideways.
    ExpectNear(hit - back * beyond, shot.goneAt, 1e-4f);
    // The tank loses the full 10, without the random factor soldiers get from their unit.
    EXPECT_EQ(tankHealth(), 990);
}

TEST(Soldier, BulletWhoseSoldierLostItsEnemyDoesNothing) {
    struct Case {
        const char* name;
        // A plain function pointer is enough, as the lambdas in the cases capture nothing.
        void (*interrupt)(Soldier&);
    };
    for (Case c : {Case{"fight off", [](Soldier& s) { s.DisableFight(); }},
                   Case{"soldier dead", [](Soldier& s) { s.TakeDamage(1e9f); }}}) {
        RoadScene road2;
        GameObject& target = road2.Tank("A", 0.25, {.health = 1000, .onRoad = false});
        Soldier& shooter = OnlySoldier(road2.UnitAt(40, {.fireRate = 1}));
        road2.ctx.StepFrames(1);
        shooter.EnableFight(target.transform());
        while (EffectSpy::Named("EnemyBullet").empty()) road2.ctx.StepFrames(1);
        // Happens while the bullet is in the air. It still flies and disappears, but the tank
        // keeps its 1000 health.
        c.interrupt(shooter);
        road2.ctx.Step(0.2);
        ASSERT_TRUE(EffectSpy::Named("EnemyBullet")[0].gone) << c.name;
        EXPECT_EQ(RoadScene::Fight(target).health, 1000) << c.name;
    }
}

TEST(Soldier, MuzzleOnTheHitPointFiresAnUnturnedBulletToThatPoint) {
    // The soldier stands inside a tall tank box with its muzzle at the aim point, so the hit point,
    // the aim and the muzzle are one.
    RoadScene road;
    GameObject& tank = road.Tank("A", 0.25, {.onRoad = false});
    // Four units high, so the aim point 1.5 above the soldier lies inside the box and is its own
    // closest point.
    tank.GetComponent<BoxCollider>()->size = {2, 4, 3};
    Soldier& soldier = OnlySoldier(road.UnitAt(32, {.muzzle = {0, 1.5f, 0}}));
    road.ctx.StepFrames(1);
    soldier.EnableFight(tank.transform());
    // Enough for the longest first delay of 1 second and the 0.1 seconds of flight.
    road.ctx.Step(1.5);
    const auto shots = EffectSpy::Named("EnemyBullet");
    ASSERT_FALSE(shots.empty());
    ASSERT_TRUE(shots[0].gone);
    // Muzzle minus hit point is the zero vector here, which has no direction to turn to, so the
    // bullet keeps the identity rotation.
    EXPECT_EQ(shots[0].rotation, Quaternion::identity());
    // Without a direction there is also no run past the target: the bullet ends on the hit point
    // itself.
    ExpectNear(shots[0].goneAt, {32, 1.5f, 0}, 1e-5f);
}

}  // namespace
}  // namespace yf::test
