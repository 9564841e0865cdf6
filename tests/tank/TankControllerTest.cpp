#include <cmath>
#include <optional>

#include "TankScene.h"
#include "platform/tween/Tween.h"
#include "tank/TankFightController.h"

namespace yf::test {
namespace {

// Angle of a local rotation about each of its Euler axes, in (-180, 180].
Vector3 SignedEuler(Quaternion q) {
    Vector3 e = q.eulerAngles();
    auto wrap = [](float a) { return a > 180 ? a - 360 : a; };
    return {wrap(e.x), wrap(e.y), wrap(e.z)};
}

bool Turned(const TankController& tank) {
    return Quaternion::Angle(tank.transform().localRotation(), Quaternion::identity()) > 1e-3f;
}

using TankDrive = TankScene;

TEST_F(TankDrive, SwipeUpRunsIntoTheTankAheadShakesItAndSettlesOneUnitShort) {
    TankController& a = Tank("A", {0, 0, 0});
    // The gap from A's front sensors to B's rear face is 4.
    TankController& b = Tank("B", {0, 0, kSensorOut + 4 + kHullHalfLength});
    Begin();
    ASSERT_FLOAT_EQ(a.gameObject().GetComponent<RaycastCalculate>()->closestForwardDistance, 4.0f);

    Swipe(a, 0, 0.2f);
    EXPECT_TRUE(a.inMoveLock);
    // Follow the first move to its end: the frame in which A starts to come back.
    float peak = 0;
    int framesToPeak = 1;
    while (a.transform().position().z >= peak) {
        EXPECT_FALSE(Turned(b)) << "shaken before the bump, at z " << a.transform().position().z;
        peak = a.transform().position().z;
        ctx.StepFrames(1);
        ++framesToPeak;
    }
    // 4.5 units at 15 per second, then back; the last frame already runs into the back-off.
    EXPECT_NEAR(framesToPeak * ctx.engine.deltaTime(), 4.0f / 15.0f, 2 * ctx.engine.deltaTime());
    EXPECT_NEAR(peak, 4.5f, 15 * ctx.engine.deltaTime());
    ctx.StepFrames(1);
    ASSERT_TRUE(Turned(b)) << "the bumped tank shakes once the first move is over";
    const Vector3 shake = SignedEuler(b.transform().localRotation());
    EXPECT_NEAR(shake.x, 0, 1e-3f);
    EXPECT_NEAR(shake.y, 0, 1e-3f);
    EXPECT_LE(std::fabs(shake.z), 5.0f + 1e-3f) << "bumped along z: it rolls about its own z axis";

    // The back-off is 1.5 units over 0.15 s; the lock clears with it.
    EXPECT_TRUE(a.inMoveLock);
    ctx.Step(0.15);
    EXPECT_FALSE(a.inMoveLock);
    EXPECT_TRUE(Near(a.transform().position(), {0, 0, 3}));
    ctx.Step(0.4);
    EXPECT_FALSE(Turned(b)) << "a shake ends where it started";
    EXPECT_FALSE(Turned(a));
    EXPECT_TRUE(Near(b.transform().position(), {0, 0, kSensorOut + 4 + kHullHalfLength}));
}

// The shake's axis follows where the bumping tank stands: z only when it is more along z than x.
TEST_F(TankDrive, TheShakeAxisFollowsTheBumpersSide) {
    struct Case {
        Vector3 bumper;
        bool alongZ;
    };
    const Case cases[] = {{{0, 0, 3}, true}, {{1, 0, -3}, true}, {{3, 0, 0}, false},
                          {{2, 0, 2}, false},   // a tie counts as x
                          {{0, 0, 0}, false}};  // and so does no direction at all
    TankController& tank = Tank("T", {0, 0, -10});
    GameObject& bumper = ctx.Make("Bumper");
    Begin();
    for (const Case& c : cases) {
        bumper.transform().SetPosition(tank.transform().position() + c.bumper);
        tank.Shake(bumper.transform());
        ASSERT_TRUE(StepUntil([&] { return Turned(tank); }, 0.1));
        const Vector3 e = SignedEuler(tank.transform().localRotation());
        EXPECT_NEAR(c.alongZ ? e.x : e.z, 0, 1e-3f) << c.bumper.x << " " << c.bumper.z;
        EXPECT_GT(std::fabs(c.alongZ ? e.z : e.x), 1e-3f) << c.bumper.x << " " << c.bumper.z;
        ctx.Step(0.5);
        ASSERT_FALSE(Turned(tank));
    }
}

// Which way a swipe drives a lone tank: its sensor sees nothing, so it runs at 15 units per second.
struct DirectionCase {
    float yaw;
    float dx, dy;
    bool forward;
};

class TankDirection : public TankScene, public ::testing::WithParamInterface<DirectionCase> {};

TEST_P(TankDirection, FollowsTheFacingAndTheDeciding) {
    const DirectionCase c = GetParam();
    TankController& tank = Tank("T", {0, 0, -10}, c.yaw);
    Begin();
    const Vector3 start = tank.transform().position();
    const Vector3 f = tank.transform().forward();
    Swipe(tank, c.dx, c.dy);
    ctx.Step(0.1);
    const Vector3 moved = tank.transform().position() - start;
    const Vector3 expected = (c.forward ? f : -f) * (15 * 0.1f);
    EXPECT_TRUE(Near(moved, expected, 15 * 2 * ctx.engine.deltaTime()));
}

INSTANTIATE_TEST_SUITE_P(SwipeTable, TankDirection,
                         ::testing::Values(DirectionCase{0, 0, 0.2f, true}, DirectionCase{0, 0.3f, -0.1f, false},
                                           // A tap: +z and +x back off, -z and -x drive forward.
                                           DirectionCase{0, 0, 0, false}, DirectionCase{180, 0, 0, true},
                                           DirectionCase{90, 0, 0, false}, DirectionCase{270, 0, 0, true},
                                           DirectionCase{180, 0, 0.2f, false}, DirectionCase{90, 0.2f, -0.5f, true},
                                           DirectionCase{270, 0.2f, 0.5f, false},
                                           // Off the world axes a tank always backs.
                                           DirectionCase{45, 0, 0.2f, false}, DirectionCase{45, 0.2f, 0.2f, false},
                                           DirectionCase{45, -0.2f, -0.2f, false}));

// The drive's length follows the sensor: half a unit past it, back to one unit short of it.
TEST_F(TankDrive, DriveLengthFollowsTheSensorDistance) {
    // Facing away from the road, so a long drive never reaches it; a tap drives it forward.
    TankController& tank = Tank("T", {0, 0, -10}, 180);
    auto& sensor = *tank.gameObject().GetComponent<RaycastCalculate>();
    Begin();
    // Measuring off, so the readings stay as set.
    sensor.enabled = false;
    Vector3 start = tank.transform().position();
    for (float s : {0.0f, 2.5f, 100.0f}) {
        SCOPED_TRACE(s);
        sensor.closestForwardDistance = s;
        Swipe(tank, 0, 0);
        ctx.Step(s / 15 + 0.15 - 2 * ctx.engine.deltaTime());
        EXPECT_TRUE(tank.inMoveLock) << "still backing off";
        ctx.Step(3 * ctx.engine.deltaTime());
        EXPECT_FALSE(tank.inMoveLock);
        EXPECT_TRUE(Near(tank.transform().position(), start - Vector3{0, 0, s - 1}, 1e-3f));
        start = tank.transform().position();
    }
}

TEST_F(TankDrive, TheBumpShakesTheLastReportedTankOnlyWhileItIsATank) {
    TankController& tank = Tank("T", {0, 0, -10}, 0);
    TankController& other = Tank("Far", {40, 0, -40}, 0);
    Begin();
    auto& sensor = *tank.gameObject().GetComponent<RaycastCalculate>();
    sensor.enabled = false;
    sensor.closestForwardDistance = 2;
    sensor.forwardTank = other.gameObject().handle();
    Swipe(tank, 0, 0.2f);
    ASSERT_TRUE(StepUntil([&] { return Turned(other); }, 1.0)) << "shaken wherever it stands";
    // Seen from Far, T lies more across x than along z.
    EXPECT_NEAR(SignedEuler(other.transform().localRotation()).z, 0, 1e-3f);
    ctx.Step(1.0);
    ASSERT_FALSE(Turned(other));

    // Not a tank: nothing is shaken and the drive ends as usual.
    sensor.forwardTank = ctx.Make("Crate", yard).handle();
    Swipe(tank, 0, 0.2f);
    ctx.Step(0.5);
    EXPECT_FALSE(tank.inMoveLock);
    EXPECT_FALSE(Turned(other));

    // Gone by the time of the bump: the same.
    sensor.forwardTank = other.gameObject().handle();
    Swipe(tank, 0, 0.2f);
    ctx.scene().Destroy(other.gameObject());
    ctx.Step(0.5);
    EXPECT_FALSE(tank.inMoveLock);
    EXPECT_TRUE(Near(tank.transform().position(), {0, 0, -10 + 3}, 1e-3f));
}

TEST_F(TankDrive, ASecondReleaseWhileDrivingIsIgnoredButItsPressIsKept) {
    TankController& tank = Tank("T", {0, 0, -10}, 0);
    Wall({0, 0.5f, -10 + kSensorOut + 6 + 0.5f}, {10, 1, 1});
    Begin();
    Swipe(tank, 0, 0.2f);
    const Vector3 firstStart = tank.startInput;
    const Vector3 firstEnd = tank.endInput;
    ctx.Step(0.1);
    Press(tank);
    EXPECT_NE(tank.startInput, firstStart) << "every press records its point";
    Release(0, -0.3f);
    EXPECT_EQ(tank.endInput, firstEnd);
    ctx.Step(1.0);
    EXPECT_TRUE(Near(tank.transform().position(), {0, 0, -10 + 5}, 1e-3f));
    EXPECT_FALSE(tank.inMoveLock);
}

// Releases refused with no effect at all, and the game states that do not refuse.
struct RefusalCase {
    const char* what;
    bool levelStarted;
    GameStatus status;
    bool locked;
    bool onRoad;
    bool accepted;
};

class TankRefusal : public TankScene, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(TankRefusal, RefusesOrDrives) {
    const RefusalCase c = GetParam();
    TankController& tank = Tank("T", {0, 0, -10}, 0);
    Begin();
    if (!c.levelStarted) level->enableMovement = false;
    gameManager->gameStatus = c.status;
    tank.inMoveLock = c.locked;
    tank.inRoad = c.onRoad;
    const Vector3 start = tank.transform().position();
    Swipe(tank, 0, 0.2f);
    ctx.Step(0.2);
    EXPECT_EQ(tank.transform().position() != start, c.accepted) << c.what;
    EXPECT_EQ(tank.endInput != Vector3::zero(), c.accepted) << c.what;
    EXPECT_EQ(tank.inMoveLock, c.accepted || c.locked) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Releases, TankRefusal,
    ::testing::Values(RefusalCase{"level not started", false, GameStatus::PLAY, false, false, false},
                      RefusalCase{"game failed", true, GameStatus::FAIL, false, false, false},
                      RefusalCase{"still driving", true, GameStatus::PLAY, true, false, false},
                      RefusalCase{"on the road", true, GameStatus::PLAY, false, true, false},
                      RefusalCase{"menu", true, GameStatus::MENU, false, false, true},
                      RefusalCase{"success", true, GameStatus::SUCCESS, false, false, true}));

TEST_F(TankDrive, TouchingTheRoadMidDriveTurnsOntoItWithoutShakingTheTankAhead) {
    TankController& tank = Tank("T", {0, 0, 0}, 0);
    // Beyond the road, so the first move would run far past the trigger.
    TankController& ahead = Tank("Ahead", {0, 0, 40}, 0);
    Begin();
    const Vector3 target = tank.pathProjectorTarget.Get()->transform().position();
    EXPECT_TRUE(Near(target, {0, 0, kRoadZ}));
    EXPECT_NEAR(tank.distance, kRoadZ, 1e-4f);

    Swipe(tank, 0, 0.2f);
    // Where the tank stood when the physics step reported the contact.
    Vector3 contact = tank.transform().position();
    ASSERT_TRUE(StepUntil(
        [&] {
            if (tank.inRoad) return true;
            contact = tank.transform().position();
            return false;
        },
        3.0));
    // The hull's front has just reached the trigger's near face.
    EXPECT_NEAR(contact.z + kHullHalfLength, kRoadZ - 2, 15 * ctx.engine.deltaTime());
    EXPECT_TRUE(tank.inMoveLock) << "the killed drive never unlocks";

    // To the nearest path point at 15 units per second (out-sine), then a 0.5 s turn on the spot.
    const Vector3 entry{0, 0, kRoadZ};
    const float dt = ctx.engine.deltaTime();
    const float toEntry = (entry - contact).magnitude() / 15;
    // The contact's frame already moved it one frame along.
    const int half = static_cast<int>(toEntry / 2 / dt);
    ctx.StepFrames(half);
    const float progress = std::sin(static_cast<float>(half + 1) * dt / toEntry * 3.14159265f / 2);
    EXPECT_NEAR(tank.transform().position().z, contact.z + (entry.z - contact.z) * progress, 1e-3f);
    ctx.Step(toEntry - static_cast<float>(half) * dt);
    EXPECT_TRUE(Near(tank.transform().position(), entry, 1e-3f));
    ctx.Step(0.25);
    EXPECT_TRUE(Near(tank.transform().position(), entry, 1e-3f)) << "held on the entry point while turning";
    const float halfTurn = Quaternion::Angle(tank.transform().rotation(), Quaternion::Euler(0, 90, 0));
    EXPECT_GT(halfTurn, 1);
    EXPECT_LT(halfTurn, 89);
    EXPECT_EQ(FollowerOf(tank), nullptr);
    EXPECT_TRUE(road->roadTanks().empty());

    ctx.Step(0.25 + 2 * ctx.engine.deltaTime());
    PathFollower* follower = FollowerOf(tank);
    ASSERT_NE(follower, nullptr);
    EXPECT_EQ(follower->path().Get(), path);
    ASSERT_EQ(road->roadTanks().size(), 1u);
    EXPECT_EQ(road->roadTanks()[0].Get(), follower);
    EXPECT_LT(Quaternion::Angle(tank.transform().rotation(), Quaternion::Euler(0, 90, 0)), 1e-2f);

    // On along the road at 10 units per second.
    const float x0 = tank.transform().position().x;
    ctx.Step(1.0);
    EXPECT_NEAR(tank.transform().position().x - x0, 10, 10 * 2 * ctx.engine.deltaTime());
    EXPECT_NEAR(tank.transform().position().z, kRoadZ, 1e-3f);
    EXPECT_FALSE(Turned(ahead)) << "the bump never happened";

    // A second contact, or any other tag, starts nothing.
    GameObject& other = ctx.Make("Other", yard);
    other.SetTag("Road");
    tank.OnTriggerEnter(other);
    ctx.Step(1.0);
    EXPECT_EQ(road->roadTanks().size(), 1u);
}

TEST_F(TankDrive, OnlyTheRoadsTagStartsTheManoeuvre) {
    TankController& tank = Tank("T", {0, 0, -10}, 0);
    GameObject& zone = ctx.Make("Zone", yard);
    zone.SetTag("Enemy");
    zone.transform().SetPosition({0, 0.5f, -5});
    auto& box = zone.AddComponent<BoxCollider>();
    box.isTrigger = true;
    box.size = {4, 1, 1};
    Wall({0, 0.5f, 0}, {4, 1, 1});
    Begin();
    Swipe(tank, 0, 0.2f);
    ctx.Step(1.5);
    EXPECT_FALSE(tank.inRoad);
    EXPECT_FALSE(tank.inMoveLock);
}

TEST_F(TankDrive, ATankNearThePathsEndWinsTheLevelOnce) {
    // Enters at x = -30: percent 0.1 of the 200-unit road.
    TankController& tank = Tank("T", {kRoadStartX + 20, 0, 0}, 0);
    Begin();
    DriveOntoRoad(tank);
    PathFollower& follower = *FollowerOf(tank);
    EXPECT_NEAR(follower.percent(), 0.1, 1e-5);

    const float step = ctx.engine.deltaTime() * 10 / kRoadLength;
    double last = follower.percent();
    ASSERT_TRUE(StepUntil(
        [&] {
            if (level->isDone) return true;
            EXPECT_LE(follower.percent(), 0.95 + 1e-6) << "still driving past 190 units";
            last = follower.percent();
            return false;
        },
        20.0));
    EXPECT_GT(follower.percent(), 0.95);
    EXPECT_LE(follower.percent() - last, step * 1.01);
    EXPECT_FALSE(level->enableMovement);

    // The routine has ended: the tank stays where it won.
    const double won = follower.percent();
    ctx.Step(1.0);
    EXPECT_EQ(follower.percent(), won);
}

TEST_F(TankDrive, ATankHeldByTheRoadNeitherMovesNorWins) {
    TankController& tank = Tank("T", {100, 0, 0}, 0);
    Begin();
    DriveOntoRoad(tank);
    PathFollower& follower = *FollowerOf(tank);
    // Fail holds every road tank; the single tank is never released by the spacing rule.
    gameManager->Fail();
    const double held = follower.percent();
    ctx.Step(5.0);
    EXPECT_EQ(follower.percent(), held);
    EXPECT_FALSE(level->isDone);

    tank.MoveEnabled(true);
    ASSERT_TRUE(StepUntil([&] { return level->isDone; }, 5.0));
    EXPECT_NEAR(follower.percent() * kRoadLength, kRoadLength - 10, 10 * ctx.engine.deltaTime() * 1.01);
}

TEST_F(TankDrive, AWreckLeavesThePathDriveFlyingFreeAndCannotWin) {
    // Joins at x = 120, 20 units short of where a tank wins.
    TankController& tank = Tank("T", {120, 0, 0}, 0);
    TankFightController& fight = tank.gameObject().AddComponent<TankFightController>();
    fight.health = 10;
    Begin();
    DriveOntoRoad(tank);
    ctx.Step(0.5);
    const double diedAt = FollowerOf(tank)->percent();
    fight.TakeDamage(10);
    ASSERT_TRUE(fight.isDead);

    ctx.Step(0.3);
    EXPECT_EQ(FollowerOf(tank)->percent(), diedAt) << "no longer driven along the path";
    EXPECT_GT(tank.transform().position().y, 0.5f) << "thrown up by the blast, not held on the road";
    ctx.Step(2.5);
    EXPECT_EQ(FollowerOf(tank)->percent(), diedAt);
    EXPECT_FALSE(level->isDone) << "a wreck wins nothing";
}

TEST_F(TankDrive, ARoadWithoutLengthIsArrivedAtOnceWithoutDividingByIt) {
    // Content refuses such a road; one built in code must still not drive the tank on NaN.
    path->SetPoints({{0, 0, kRoadZ}, {0, 0, kRoadZ}});
    TankController& tank = Tank("T", {0, 0, 0}, 0);
    Begin();
    DriveOntoRoad(tank);
    ASSERT_TRUE(StepUntil([&] { return level->isDone; }, 1.0)) << "the path's end is no distance away";
    const Vector3 p = tank.transform().position();
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    EXPECT_LT(Vector3::Distance(p, {0, 0, kRoadZ}), 1e-4f);
    EXPECT_EQ(FollowerOf(tank)->percent(), 0);
}

TEST_F(TankDrive, TheProjectorTargetIsARootThatGoesWithItsTank) {
    TankController& tank = Tank("T", {0, 0, 0}, 0);
    Begin();
    GameObject* target = tank.pathProjectorTarget.Get();
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->transform().parent(), nullptr);
    EXPECT_EQ(target->name(), std::string(TankController::kProjectorTargetPrefix) + "T");
    EXPECT_TRUE(tank.isMoveEnabled);
    const ObjectHandle handle = target->handle();
    ctx.scene().Destroy(*yard);
    ctx.StepFrames(1);
    EXPECT_FALSE(handle.IsAlive());
}

}  // namespace
}  // namespace yf::test
