/*
 * Loads the shipped content and checks that its templates fit what the road code relies on: the
 * soldier unit's components, animator and formation, the effects' life time, and the end trigger
 * that fails the level. Each test places a template in a RoadScene, steps simulated time and reads
 * the result from the live objects. The library is loaded once and shared by all the tests.
 */
#include <optional>
#include <set>

#include "RoadScene.h"
#include "ShippedContent.h"
#include "level/LevelEndController.h"
#include "platform/content/ContentLibrary.h"

namespace yf::test {
namespace {

// Loaded on the first call and kept for the rest of the run, so the returned reference and the
// templates found through it stay usable. When loading fails the optional stays empty and each
// call throws, which googletest reports as a failure of the calling test.
const ContentLibrary& Shipped() {
    static const std::optional<ContentLibrary> library = [] {
        std::optional<ContentLibrary> lib;
        EXPECT_TRUE(LoadShippedContent(lib));
        return lib;
    }();
    if (!library) throw std::runtime_error("the shipped content does not load");
    return *library;
}

TEST(RoadContent, SoldierUnitFormsUpOnThePathAndWalks) {
    RoadScene road;
    const TemplateRef tpl = Shipped().FindTemplate("SoldierUnit");
    ASSERT_TRUE(tpl);
    SoldierUnit& unit = road.Unit(tpl);
    const std::vector<Ref<Soldier>> soldiers = unit.soldierList();
    // Asserted, because the checks in the loops below would pass without testing anything on an
    // empty list.
    ASSERT_GE(soldiers.size(), 3u);
    ASSERT_LE(soldiers.size(), 5u);
    for (const Ref<Soldier>& s : soldiers) {
        GameObject& o = s->gameObject();
        EXPECT_EQ(o.tag(), "Enemy");
        // The level's end trigger only hears of bodies; the tanks' sensors must not see soldiers.
        const CapsuleCollider* capsule = o.GetComponent<CapsuleCollider>();
        ASSERT_NE(capsule, nullptr);
        EXPECT_FALSE(capsule->isTrigger);
        ASSERT_NE(o.GetComponent<Rigidbody>(), nullptr);
        EXPECT_TRUE(o.GetComponent<Rigidbody>()->isKinematic);
        EXPECT_EQ(o.layer(), GameObject::kIgnoreRaycastLayer);
        const Animator& animator = *o.GetComponent<Animator>();
        for (const char* state : {"Walk", "Idle", "Fire", "Death"}) EXPECT_TRUE(animator.HasState(state)) << state;
        std::set<std::string> bools;
        for (const AnimatorBool& b : animator.controller.parameters) bools.insert(b.name);
        // Compares whole sets, so an extra parameter fails as well as a missing one; the order
        // does not matter.
        EXPECT_EQ(bools, (std::set<std::string>{"IsMoving", "IsFiring"}));
        EXPECT_EQ(animator.controller.triggers, std::vector<std::string>{"Dead"});
    }

    road.ctx.Step(2);
    std::set<std::pair<float, float>> places;
    for (const Ref<Soldier>& s : soldiers) {
        EXPECT_TRUE(s->moving());
        // Soldiers walk towards the start, so their distance must have dropped below the road's
        // length.
        EXPECT_LT(s->currentDistance, road.length());
        EXPECT_GT(s->healthLeft(), 0);
        const Vector3 p = s->transform().position();
        places.insert({p.x, p.z});
        // Facing the way they walk: towards the path's start.
        EXPECT_LT(Vector3::Dot(s->transform().forward(), Vector3::right()), -0.99f);
    }
    EXPECT_EQ(places.size(), soldiers.size()) << "every soldier has a place of its own";
}

TEST(RoadContent, EffectsCarryAParticleSystemAndRemoveThemselves) {
    for (const char* name : {"Bullet", "EnemyBullet", "Explosion"}) {
        RoadScene road;
        const TemplateRef tpl = Shipped().FindTemplate(name);
        ASSERT_TRUE(tpl) << name;
        GameObject& fx = road.ctx.scene().Clone(tpl, {0, 1, 0}, Quaternion::identity());
        ASSERT_NE(fx.GetComponent<ParticleSystem>(), nullptr) << name;
        const ParticleLifeTime* life = fx.GetComponent<ParticleLifeTime>();
        ASSERT_NE(life, nullptr) << name;
        EXPECT_GT(life->lifeTime, 0.25f) << name << " outlives the tank bullet's flight";
        EXPECT_LE(life->lifeTime, 2.0f) << name;
        // Taken while the effect lives; after the step the reference fx must not be used, but the
        // handle can still be asked.
        const ObjectHandle h = fx.handle();
        // Two extra frames of 1/240 second leave room for rounding and for the removal itself.
        road.ctx.Step(life->lifeTime + 2.0 / 240);
        EXPECT_FALSE(h.IsAlive()) << name;
    }
}

TEST(RoadContent, SoldiersReachingTheEndTriggerLoseTheLevel) {
    RoadScene road(16);
    GameObject& trigger = road.ctx.Make("EndTrigger", &road.level->gameObject());
    trigger.transform().SetPosition({-1, 1, 0});
    BoxCollider& box = trigger.AddComponent<BoxCollider>();
    box.isTrigger = true;
    // Covers x from -2 to 0, y from 0 to 2 and z from -2 to 2.
    box.size = {2, 2, 4};
    trigger.AddComponent<LevelEndController>();
    road.Unit(Shipped().FindTemplate("SoldierUnit"));
    GameManager& gm = *road.ctx.scene().FindObjectOfType<GameManager>();
    gm.gameStatus = GameStatus::PLAY;

    // On a road of 16 units this asks for a walk of little more than half a unit a second.
    road.ctx.Step(30);
    EXPECT_EQ(gm.gameStatus, GameStatus::FAIL);
}

}  // namespace
}  // namespace yf::test
