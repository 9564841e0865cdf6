/*
 * Tests how a tank fights, is hurt and dies by driving TankFightController directly in scenes
 * built by RoadScene. EnableFight opens a fight, DisableFight closes it, hits come through
 * TakeDamage, and the shots and explosions are read back from the EffectSpy log. Each test steps
 * one frame before any fight or hit, then counts frames, because the timer, the bullet's flight
 * and the wreck's removal are checked to within a few frames.
 */
#include "RoadScene.h"

namespace yf::test {
namespace {

Transform& Turret(GameObject& tank) { return RoadScene::Fight(tank).turrentBase.Get()->transform(); }

// Frames of the fight in which a tank bullet was fired, counted from `start`.
std::vector<uint64_t> ShotFrames(uint64_t start) {
    std::vector<uint64_t> frames;
    // `start` is the frame count before the first step, so a shot in the fight's first frame has
    // madeFrame equal to `start` and comes out as 1; 17 means madeFrame was start + 16.
    for (const EffectSpy::Entry& e : EffectSpy::Named("Bullet")) frames.push_back(e.madeFrame - start + 1);
    return frames;
}

TEST(TankFightController, FireTimerRunsOnlyInFightsAndKeepsItsRestBetweenThem) {
    // Frames of 1/16 s add up exactly, so "more than a second" is a frame count.
    RoadScene road(128, 1.0f / 16.0f);
    GameObject& tank = road.Tank("A", 0.25, {.fireRate = 1, .damage = 0, .onRoad = false});
    SoldierUnit& unit = road.UnitAt(40, {.fireRate = 1000});
    road.ctx.StepFrames(1);
    TankFightController& fight = RoadScene::Fight(tank);
    ASSERT_EQ(fight.currentFireRate, 1);

    // A full timer: the first shot in the frame that has counted more than one second.
    uint64_t start = road.ctx.engine.frameCount();
    fight.EnableFight(&unit);
    road.ctx.StepFrames(36);
    // The timer starts at 1 and loses 1/16 a frame. After 16 frames it is exactly 0, which does
    // not fire yet; frame 17 does. The reset is to a whole second with nothing carried over, so
    // the next shot is at 34, not 33.
    EXPECT_EQ(ShotFrames(start), (std::vector<uint64_t>{17, 34}));

    // 36 frames in, two frames into the third period: 0.875 s left, kept while idle.
    fight.DisableFight({});
    road.ctx.StepFrames(2);
    road.ctx.StepFrames(10);
    EXPECT_EQ(EffectSpy::Named("Bullet").size(), 2u);
    EXPECT_EQ(fight.currentFireRate, 1 - 2.0f / 16.0f);
    start = road.ctx.engine.frameCount();
    fight.EnableFight(&unit);
    road.ctx.StepFrames(15);
    // 0.875 s is 14 frames and the shot needs one more, hence frame 15. If EnableFight refilled
    // the timer, the shot would fall in frame 17, after the frames stepped here.
    EXPECT_EQ(ShotFrames(start).back(), 15u);

    // A unit without soldiers: the timer still runs out and resets, but nothing is fired.
    RoadScene::KillAll(unit);
    const size_t fired = EffectSpy::Named("Bullet").size();
    const Quaternion held = Turret(tank).rotation();
    road.ctx.StepFrames(17);
    EXPECT_EQ(EffectSpy::Named("Bullet").size(), fired);
    // The shot in the last frame above set the timer to 1, so these 17 frames are one full period
    // and the value is 1 again only through the reset.
    EXPECT_EQ(fight.currentFireRate, 1);
    EXPECT_EQ(Turret(tank).rotation(), held);
}

TEST(TankFightController, TurretTurnsAt120DegreesASecondThenSnapsAndRestsAfterTheFight) {
    RoadScene road;
    GameObject& tank = road.Tank("A", 0.25, {.damage = 0, .onRoad = false});
    // One soldier 10 units to the tank's side: the unit's middle is a quarter turn away.
    SoldierUnit& unit = road.Unit(UnitTemplate({.fireRate = 1000}, {{-96, 0, -10}}));
    road.ctx.StepFrames(1);
    Transform& turret = Turret(tank);
    const Quaternion rest = turret.rotation();
    const Vector3 middle = unit.GetMiddleOfUnit();
    const Quaternion look = Quaternion::LookRotation(middle - turret.position(), Vector3::up());
    const float total = Quaternion::Angle(rest, look);
    // Guards the checks below: with less than 30 degrees to go, the turret would have arrived
    // already and its speed could not be measured.
    ASSERT_GT(total, 80);

    RoadScene::Fight(tank).EnableFight(&unit);
    road.ctx.StepFrames(60);
    // 60 frames of 1/240 s are a quarter second, which at 120 degrees a second gives 30. The next
    // check shows the turn took the direct way, since it must also be 30 degrees nearer to its
    // target.
    EXPECT_NEAR(Quaternion::Angle(rest, turret.rotation()), 30, 0.05f);
    EXPECT_NEAR(Quaternion::Angle(turret.rotation(), look), total - 30, 0.05f);
    // About 60 degrees remain, half a second's turn, so a full second is ample. The tighter
    // tolerance now tests the exact landing, not the speed.
    road.ctx.Step(1);
    EXPECT_LT(Quaternion::Angle(turret.rotation(), look), 1e-3f);

    RoadScene::Fight(tank).DisableFight(&unit);
    // At the fight's turning speed a quarter second would cover only 30 of the roughly 90 degrees,
    // so the way back to rest has to be quicker than that.
    road.ctx.Step(0.25);
    EXPECT_LT(Quaternion::Angle(turret.localRotation(), Quaternion::identity()), 1e-3f);
}

TEST(TankFightController, BulletFliesToTheUnitsMiddleThenExplodesAndHitsEverySoldier) {
    RoadScene road;
    GameObject& tank = road.Tank("A", 0.25, {.damage = 40, .onRoad = false});
    SoldierUnit& unit = road.Unit(UnitTemplate({.health = 100, .fireRate = 1000}, {{-80, 0, 1}, {-82, 0, -1}}));
    road.ctx.StepFrames(1);
    TankFightController& fight = RoadScene::Fight(tank);
    const Vector3 middle = unit.GetMiddleOfUnit();
    fight.currentFireRate = 0;  // fire in the fight's first frame
    fight.EnableFight(&unit);
    road.ctx.StepFrames(1);

    const auto shots = EffectSpy::Named("Bullet");
    ASSERT_EQ(shots.size(), 1u);
    const Transform& muzzle = fight.turrentFireTransform.Get()->transform();
    ExpectNear(shots[0].madeAt, muzzle.position(), 1e-5f);
    EXPECT_LT(Quaternion::Angle(shots[0].rotation, muzzle.rotation()), 1e-3f);
    GameObject* bullet = road.ctx.scene().FindByName("Bullet");
    ASSERT_NE(bullet, nullptr);

    // The frame of the shot counts as the first of the flight: 1 + 58 + 1 makes 60 frames, or 0.25
    // s. The explosion must be absent after 59 of them and present after 60.
    road.ctx.StepFrames(58);
    EXPECT_TRUE(EffectSpy::Named("Explosion").empty());
    road.ctx.StepFrames(1);  // 0.25 s after the shot
    ASSERT_EQ(EffectSpy::Named("Explosion").size(), 1u);
    ExpectNear(EffectSpy::Named("Explosion")[0].madeAt, middle, 1e-4f);
    EXPECT_EQ(EffectSpy::Named("Explosion")[0].rotation, Quaternion::identity());
    // The bullet stays to let its trail fade; only its emission stops.
    ExpectNear(bullet->transform().position(), middle, 1e-4f);
    EXPECT_FALSE(bullet->GetComponent<ParticleSystem>()->isPlaying());
    // With damage 40, each soldier must end between 60 and 70 health. A soldier left out would
    // stay at 100, and one hit twice would drop below 60.
    for (const Ref<Soldier>& s : unit.soldierList()) {
        EXPECT_LE(s->healthLeft(), 100 - 0.75f * 40);
        EXPECT_GE(s->healthLeft(), 100 - 40);
    }
}

TEST(TankFightController, HealthClampsAndTheTankDiesOnce) {
    RoadScene road;
    GameObject& tank = road.Tank("A", 0.25, {.health = 10});
    road.ctx.StepFrames(1);
    TankFightController& fight = RoadScene::Fight(tank);
    for (float expected : {6.0f, 2.0f}) {
        fight.TakeDamage(4);
        EXPECT_EQ(fight.health, expected);
        EXPECT_FALSE(fight.isDead);
    }
    // 2 - 4 would be -2, so this hit shows the clamp at 0. No frame is stepped before the checks:
    // the tank must leave the road's list inside TakeDamage itself.
    fight.TakeDamage(4);
    EXPECT_EQ(fight.health, 0);
    EXPECT_TRUE(fight.isDead);
    EXPECT_TRUE(road.rc->roadTanks().empty());
    // Later hits draw nothing and break nothing further off.
    Random before = road.ctx.engine.random();
    fight.TakeDamage(4);
    fight.TakeDamage(0);
    EXPECT_EQ(fight.health, 0);
    EXPECT_EQ(road.ctx.engine.random().NextU32(), before.NextU32());
    EXPECT_EQ(Turret(tank).gameObject().GetComponents<Rigidbody>().size(), 1u);

    // One hit that lands exactly on 0 and one that overshoots to -15; both must kill and leave 0.
    for (float hit : {10.0f, 25.0f}) {
        RoadScene other;
        GameObject& t = other.Tank("B", 0.25, {.health = 10});
        other.ctx.StepFrames(1);
        RoadScene::Fight(t).TakeDamage(hit);
        EXPECT_EQ(RoadScene::Fight(t).health, 0) << hit;
        EXPECT_TRUE(RoadScene::Fight(t).isDead) << hit;
    }
}

TEST(TankFightController, WreckIsThrownApartAndGoneFourSecondsAfterDeath) {
    RoadScene road;
    GameObject& tank = road.Tank("A", 0.25);
    GameObject& flames = road.ctx.Make("Flames", &tank);
    // Kept silent until the hit, so that playing afterwards can only come from the tank's death.
    flames.AddComponent<ParticleSystem>().playOnAwake = false;
    flames.GetComponent<ParticleSystem>()->Stop();
    RoadScene::Fight(tank).explodeParticles = {flames.GetComponent<ParticleSystem>()};
    road.ctx.StepFrames(1);
    Transform& turret = Turret(tank);
    const Vector3 turretAt = turret.position();
    const Quaternion turretTurn = turret.rotation();
    // The road runs along +x, so the tank's right is world -z.
    const Vector3 right = tank.transform().right();
    ASSERT_LT(Vector3::Distance(right, Vector3::back()), 1e-5f);

    // The copy is taken before the hit and repeats its draws, so the order below must match the
    // order in which TakeDamage draws. Braces evaluate left to right, which fixes x, y, z within
    // each spin.
    Random draws = road.ctx.engine.random();
    RoadScene::Fight(tank).TakeDamage(1e9f);
    const float r = draws.Range(-10, 10);
    const Vector3 turretSpin{draws.Range(-1, 1), draws.Range(-1, 1), draws.Range(-1, 1)};
    const float k = draws.Range(0, 1) > 0.5f ? 7.0f : -7.0f;
    const Vector3 hullSpin{draws.Range(-1, 1), draws.Range(-1, 1), draws.Range(-1, 1)};

    EXPECT_TRUE(flames.GetComponent<ParticleSystem>()->isPlaying());
    EXPECT_EQ(turret.parent(), nullptr);
    EXPECT_EQ(turret.position(), turretAt);
    EXPECT_EQ(turret.rotation(), turretTurn);
    const Rigidbody& turretBody = *turret.gameObject().GetComponent<Rigidbody>();
    // No frame has run since the hit, so these are the launch velocities, before the physics step
    // can change them.
    ExpectNear(turretBody.velocity(), Vector3::up() * 10 + right * r, 1e-5f, "turret");
    ExpectNear(turretBody.angularVelocity(), turretSpin * 7, 1e-5f, "turret spin");
    const Rigidbody& hull = *tank.GetComponent<Rigidbody>();
    EXPECT_FALSE(hull.isKinematic);
    ExpectNear(hull.velocity(), Vector3::up() * 5 + right * k, 1e-5f, "hull");
    ExpectNear(hull.angularVelocity(), hullSpin * 15, 1e-5f, "hull spin");

    // Handles, because the objects are destroyed during the steps below and the references `tank`
    // and `turret` must not be used after that.
    const ObjectHandle tankObject = tank.handle(), turretObject = turret.gameObject().handle();
    auto collidersOn = [&] {
        int on = 0;
        for (GameObject* o : {tankObject.Get(), turretObject.Get()})
            for (Collider* c : o->GetComponents<Collider>()) on += c->enabled() ? 1 : 0;
        return on;
    };
    // Step rounds up to whole frames: 598 here, then 2 more to reach 600, which is 2.5 s. The next
    // 358 end two frames short of 960, or 4 s, and the last 3 go one frame past it.
    road.ctx.Step(2.5 - 2.0 / 240);
    EXPECT_EQ(collidersOn(), 2);
    road.ctx.Step(2.0 / 240);
    EXPECT_EQ(collidersOn(), 0);
    road.ctx.Step(1.5 - 2.0 / 240);
    EXPECT_TRUE(tankObject.IsAlive());
    EXPECT_TRUE(turretObject.IsAlive());
    road.ctx.Step(3.0 / 240);
    EXPECT_FALSE(tankObject.IsAlive());
    EXPECT_FALSE(turretObject.IsAlive());
    // Its projector target goes with it.
    EXPECT_EQ(road.ctx.scene().FindByName(std::string(TankController::kProjectorTargetPrefix) + "A"), nullptr);
}

}  // namespace
}  // namespace yf::test
