/*
 * Builds a small road level in code, so that tests can put tanks and soldier units on it and step
 * the engine frame by frame. RoadScene owns the test context, creates the managers and the path,
 * makes tanks piece by piece and clones units from templates. The settings structs carry a test's
 * numbers into those objects. Bullets and explosions come from effect templates whose clones write
 * themselves into one static log, which outlives them and is emptied whenever a RoadScene is
 * constructed. A new unit takes its formation and its place on the road only once a frame has been
 * stepped.
 */
#pragma once

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SceneTestContext.h"
#include "Settings.h"
#include "aids/ParticleLifeTime.h"
#include "core/GameManager.h"
#include "level/Level.h"
#include "level/LevelController.h"
#include "platform/anim/Animator.h"
#include "platform/path/Path.h"
#include "platform/path/PathFollower.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/ParticleSystem.h"
#include "platform/scene/CodeTemplate.h"
#include "platform/scene/Reflector.h"
#include "road/RoadController.h"
#include "road/Soldier.h"
#include "road/SoldierUnit.h"
#include "tank/TankController.h"
#include "tank/TankFightController.h"

namespace yf::test {

// Logs the effect clones: where each was made and where it was when it went.
class EffectSpy : public Component {
    YF_COMPONENT(EffectSpy)
public:
    struct Entry {
        std::string name;
        uint64_t madeFrame = 0;
        uint64_t goneFrame = 0;
        Vector3 madeAt, goneAt;
        Quaternion rotation;
        Vector3 scale;
        bool gone = false;
    };
    // One list for the whole process, in the order the clones woke. Entries stay after their clone
    // is destroyed, which is how a test can still read where a bullet ended.
    static std::vector<Entry>& log() {
        static std::vector<Entry> entries;
        return entries;
    }
    // Hands out copies, so an entry fetched while its clone is alive never turns to gone. Call
    // again after stepping to see the later state.
    static std::vector<Entry> Named(const std::string& name) {
        std::vector<Entry> out;
        for (const Entry& e : log())
            if (e.name == name) out.push_back(e);
        return out;
    }
    // A clone is placed before it wakes, but scaled by its maker only after.
    void Awake() override {
        // An index is kept and not a pointer, because later clones push entries too and may move
        // the vector's storage.
        index_ = log().size();
        Entry e;
        e.name = gameObject().name();
        e.madeFrame = scene().time().frameCount;
        e.madeAt = transform().position();
        e.rotation = transform().rotation();
        log().push_back(e);
    }
    // Until this has run, the logged scale is just the default of Entry, so step a frame after a
    // clone appears before reading it.
    void Start() override { log()[index_].scale = transform().localScale(); }
    void OnDestroy() override {
        Entry& e = log()[index_];
        e.gone = true;
        e.goneFrame = scene().time().frameCount;
        e.goneAt = transform().position();
    }

private:
    size_t index_ = 0;
};

template <class T>
T& Put(GameObject& o) {
    // The cast down relies on Attach giving back the component it was just handed, which is
    // exactly a T.
    return static_cast<T&>(o.Attach(std::make_unique<T>()));
}

// An effect clone: a particle system on its root and a lifetime, as the shipped effects have.
inline TemplateRef EffectTemplate(const std::string& name, float lifeTime) {
    // The captures are by value because the maker runs at cloning time, when the arguments of this
    // call are long gone.
    return CodeTemplate::Make(name, [name, lifeTime](Scene& s, GameObject* parent) -> GameObject& {
        GameObject& o = s.CreateObject(name, parent);
        Put<ParticleSystem>(o);
        Put<ParticleLifeTime>(o).lifeTime = lifeTime;
        Put<EffectSpy>(o);
        return o;
    });
}

// The one transition leads from Any to Death on the Dead trigger. IsMoving and IsFiring can be set
// and read but move the animator to no other state, so a test that wants to know whether a soldier
// walks must read the bool and not the state.
inline AnimatorController SoldierController() {
    AnimatorController c;
    AnimatorLayer layer;
    layer.name = "Base";
    for (const char* state : {"Walk", "Idle", "Fire", "Death"}) {
        AnimatorState st;
        st.name = state;
        layer.states.push_back(st);
    }
    layer.transitions.push_back({"Any", "Death", {{"", true, "Dead"}}, 0, 0});
    c.layers.push_back(layer);
    c.parameters = {{"IsMoving", false}, {"IsFiring", false}};
    c.triggers = {"Dead"};
    return c;
}

struct SoldierSettings {
    // At zero a soldier can be told to walk and still keep its distance, which lets tests compare
    // distances exactly after stepping.
    float walkSpeed = 0;
    float health = 100;
    float damage = 10;
    float fireRate = 1;
    Vector3 muzzle{0, 1.2f, 0.4f};
};

// A unit of soldiers that all stand at the unit's origin, with one slot per soldier at `slots`.
inline TemplateRef UnitTemplate(SoldierSettings settings, std::vector<Vector3> slots) {
    TemplateRef bullet = EffectTemplate("EnemyBullet", 1.0f);
    return CodeTemplate::Make("Unit", [=](Scene& s, GameObject* parent) -> GameObject& {
        GameObject& root = s.CreateObject("Unit", parent);
        SoldierUnit& unit = Put<SoldierUnit>(root);
        // Gathers both lists over the two loops and is written to the unit once, when they are
        // complete.
        Settings unitSettings;
        // Soldier i and slot i are appended in the same order. Tests that compare soldierList()[i]
        // with the i-th slot depend on this pairing.
        for (size_t i = 0; i < slots.size(); ++i) {
            GameObject& o = s.CreateObject("Soldier" + std::to_string(i), &root);
            o.SetTag("Enemy");
            Put<CapsuleCollider>(o);
            // Kinematic, so physics forces do not push the soldier off the place its path follower
            // gives it.
            Put<Rigidbody>(o).isKinematic = true;
            // Soldiers walk from the path's end to its start, against the path's direction, so the
            // follower has to turn them round to face their way.
            Put<PathFollower>(o).faceBackward = true;
            Put<Animator>(o).controller = SoldierController();
            Soldier& soldier = Put<Soldier>(o);
            GameObject& muzzle = s.CreateObject("Muzzle", &o);
            muzzle.transform().SetLocalPosition(settings.muzzle);
            // The keys are plain strings that the compiler cannot check against the fields of
            // Soldier, so a renamed field has to be renamed here too.
            Settings()
                .Set("walkSpeed", settings.walkSpeed)
                .Set("health", settings.health)
                .Set("damage", settings.damage)
                .Set("fireRate", settings.fireRate)
                .Set("bulletInstanceTransform", muzzle.handle())
                .Set("bulletTemplate", bullet)
                .WriteTo(soldier);
            unitSettings.Append("soldiers", soldier.handle());
        }
        for (size_t i = 0; i < slots.size(); ++i) {
            GameObject& slot = s.CreateObject("Slot" + std::to_string(i), &root);
            slot.transform().SetLocalPosition(slots[i]);
            unitSettings.Append("unitSpawnTransforms", slot.handle());
        }
        unitSettings.WriteTo(unit);
        return root;
    });
}

// Drives a tank along the path at 10 units per second while its controller allows, like the tank's
// own path-driving routine.
class TestDriver : public Component {
    YF_COMPONENT(TestDriver)
public:
    float speed = 10;
    void Update() override {
        auto* tc = gameObject().GetComponent<TankController>();
        auto* f = gameObject().GetComponent<PathFollower>();
        // Switching isMoveEnabled off stops the tank where it is, and switching it on resumes from
        // the same percent. Without a controller, a follower or a path nothing happens.
        if (!tc || !f || !tc->isMoveEnabled || !f->path()) return;
        // Percent is a fraction of the path, so the step in units is divided by the length: 10
        // units per second on a 128-unit road adds 0.078125 per second.
        f->SetPercent(f->percent() + scene().time().deltaTime * speed / f->path()->length());
    }
};

struct TankSettings {
    float fireRate = 1;
    float damage = 10;
    float health = 100;
    bool drives = false;
    // When false the road controller is not told of the tank, so a test can start and end fights
    // by its own calls.
    bool onRoad = true;
};

// The road of a level built in code: a straight path of `length` units along world +x, the
// managers, and helpers to put tanks and units on it.
class RoadScene {
public:
    explicit RoadScene(float length = 128, float frameDuration = 1.0f / 240.0f,
                       float tankGap = 4, float unitGap = 5, float fightGap = 8)
        : ctx(frameDuration) {
        // Done before this scene has made an effect. Living spies hold indices into the log, so it
        // must not be emptied while clones are still around.
        EffectSpy::log().clear();
        ctx.Make("GameManager").AddComponent<GameManager>();
        GameObject& levelObject = ctx.Make("Level");
        path = &ctx.Make("Road", &levelObject).AddComponent<Path>();
        path->SetPoints({{0, 0, 0}, {length, 0, 0}});
        level = &levelObject.AddComponent<Level>();
        level->path = path;
        LevelController& lc = ctx.Make("LevelController").AddComponent<LevelController>();
        lc.currentLevel = level;
        GameObject& roadObject = ctx.Make("RoadController");
        rc = &roadObject.AddComponent<RoadController>();
        Settings()
            .Set("distanceBetweenTanks", tankGap)
            .Set("distanceBetweenSoldierUnit", unitGap)
            .Set("distanceBetweenSoldierUnitAndTank", fightGap)
            .WriteTo(*rc);
        rc->SetRoadController(path);
        bullet = EffectTemplate("Bullet", 1.0f);
        explosion = EffectTemplate("Explosion", 1.5f);
        // Every component starts and the pass is switched on, as a level's start does.
        ctx.StepFrames(1);
        rc->enableCalculate = true;
    }

    float length() const { return path->length(); }

    // A tank on the road at `distance` from the path's start, registered with the road controller.
    // `percent` of the road; 128-unit roads make the distances exact.
    GameObject& Tank(const std::string& name, double percent, TankSettings s = {}) {
        GameObject& t = ctx.Make(name);
        PathFollower& f = t.AddComponent<PathFollower>();
        f.SetPath(path);
        f.SetPercent(percent);
        t.AddComponent<Rigidbody>().isKinematic = true;
        t.AddComponent<BoxCollider>().size = {2, 1.5f, 3};
        GameObject& turret = ctx.Make("Turret", &t);
        turret.transform().SetLocalPosition({0, 1, 0});
        turret.AddComponent<BoxCollider>();
        GameObject& muzzle = ctx.Make("Muzzle", &turret);
        muzzle.transform().SetLocalPosition({0, 0.3f, 1.5f});
        t.AddComponent<TankController>();
        TankFightController& fight = t.AddComponent<TankFightController>();
        fight.fireRate = s.fireRate;
        fight.damage = s.damage;
        fight.health = s.health;
        fight.turrentBase = turret.handle();
        fight.turrentFireTransform = muzzle.handle();
        fight.bulletTemplate = bullet;
        fight.bulletExplodeTemplate = explosion;
        if (s.drives) t.AddComponent<TestDriver>();
        // Registered last, so the road controller gets a tank that already has its follower,
        // controllers and handles.
        if (s.onRoad) rc->AddRoadTank(t.transform());
        return t;
    }

    // A unit cloned at the path's end, as the spawner does; it forms up and registers in the next frame.
    SoldierUnit& Unit(const TemplateRef& tpl) {
        GameObject& o = ctx.scene().Clone(tpl, path->GetPointPosition(path->pointCount() - 1), Quaternion::identity());
        return *o.GetComponent<SoldierUnit>();
    }
    // A unit whose soldiers all stand at `distance`.
    SoldierUnit& UnitAt(float distance, SoldierSettings s = {}, int soldiers = 1) {
        SoldierUnit& u = Unit(UnitTemplate(s, std::vector<Vector3>(static_cast<size_t>(soldiers))));
        // Set before the unit's first frame, when the slot offsets are added. The slots here are
        // all alike and add nothing, so the soldiers stay at the given distance.
        for (const Ref<Soldier>& soldier : u.soldierList()) soldier->currentDistance = distance;
        return u;
    }

    static TankController& Drive(GameObject& tank) { return *tank.GetComponent<TankController>(); }
    static TankFightController& Fight(GameObject& tank) { return *tank.GetComponent<TankFightController>(); }
    static float DistanceOf(GameObject& tank) { return tank.GetComponent<PathFollower>()->distance(); }
    static bool Walking(const SoldierUnit& u) {
        for (const Ref<Soldier>& s : u.soldierList())
            if (!s->moving()) return false;
        // A unit without soldiers counts as not walking, so a true result also tells that someone
        // is left.
        return !u.soldierList().empty();
    }
    static void KillAll(SoldierUnit& u) {
        // A copy, because each death takes the soldier off the unit's own list, which must not
        // change under the loop.
        const std::vector<Ref<Soldier>> soldiers = u.soldierList();
        for (const Ref<Soldier>& s : soldiers) s->TakeDamage(1e9f);
    }

    // Declared first, so the engine and scene exist before the references and templates below and
    // are destroyed after them.
    SceneTestContext ctx;
    Ref<Level> level;
    Ref<Path> path;
    Ref<RoadController> rc;
    TemplateRef bullet;
    TemplateRef explosion;
};

// Compares axis by axis, so eps bounds each coordinate and not the distance between the points.
inline void ExpectNear(Vector3 a, Vector3 b, float eps, const std::string& what = "") {
    EXPECT_NEAR(a.x, b.x, eps) << what;
    EXPECT_NEAR(a.y, b.y, eps) << what;
    EXPECT_NEAR(a.z, b.z, eps) << what;
}

}  // namespace yf::test
