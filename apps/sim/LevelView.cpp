#include "sim/LevelView.h"

#include <array>
#include <functional>
#include <set>

#include "level/Level.h"
#include "level/LevelController.h"
#include "level/SpawnController.h"
#include "platform/engine/Engine.h"
#include "platform/math/Mathf.h"
#include "platform/path/Path.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/path/PathFollower.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Reflector.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"
#include "road/RoadController.h"
#include "road/Soldier.h"
#include "road/SoldierUnit.h"
#include "tank/TankController.h"
#include "tank/TankFightController.h"

namespace yf::app {

namespace {

constexpr std::array<std::string_view, 6> kTankStateNames = {"parked", "driving", "entering",
                                                             "on road", "arrived", "dead"};

// A tank's path-driving routine ends this far before the path's end.
constexpr float kArrivalDistance = 10.0f;

template <class Fn>
void ForEachInTree(GameObject& root, Fn& fn) {
    fn(root);
    Transform& t = root.transform();
    for (size_t i = 0; i < t.childCount(); ++i) ForEachInTree(t.GetChild(i).gameObject(), fn);
}

// A tank of a level tree, with the components the view reads.
struct KeptTank {
    ObjectHandle object;
    const TankController* controller = nullptr;
    const TankFightController* fight = nullptr;
    const PathFollower* follower = nullptr;
};

// The objects of a level tree that carry a tank controller, in tree order, and the first spawner
// of the level's own tree, kept from the last walk while its scene's order stays: with no object
// made, removed or moved and no component added since, the same walk finds the same objects and
// the same components (a living object never loses one). A view is taken after every frame that
// something reads, and a level's tree is a thousand objects or more. Kept in the run's own state,
// so a walk of one engine is never taken for another's.
struct KeptLevel {
    uint64_t scene = 0;
    uint64_t order = 0;
    ObjectHandle root;
    ObjectHandle level;
    std::vector<KeptTank> tanks;
    const SpawnController* spawner = nullptr;
};

const KeptLevel& Kept(KeptLevel& kept, const Scene& scene, GameObject* root, GameObject* level) {
    const ObjectHandle rootHandle = root ? root->handle() : ObjectHandle{};
    const ObjectHandle levelHandle = level ? level->handle() : ObjectHandle{};
    if (kept.scene == scene.serial() && kept.order == scene.orderVersion() && kept.root == rootHandle &&
        kept.level == levelHandle)
        return kept;
    kept.tanks.clear();
    if (root) {
        auto find = [&](GameObject& o) {
            if (const TankController* tc = o.GetComponent<TankController>())
                kept.tanks.push_back({o.handle(), tc, o.GetComponent<TankFightController>(), o.GetComponent<PathFollower>()});
        };
        ForEachInTree(*root, find);
    }
    kept.spawner = level ? level->GetComponentInChildren<SpawnController>(true) : nullptr;
    kept.scene = scene.serial();
    kept.order = scene.orderVersion();
    kept.root = rootHandle;
    kept.level = levelHandle;
    return kept;
}

TankState StateOf(const KeptTank& tank) {
    const TankFightController* fight = tank.fight;
    const TankController& controller = *tank.controller;
    if (fight && fight->isDead) return TankState::DEAD;
    if (!controller.inRoad) return controller.inMoveLock ? TankState::DRIVING : TankState::PARKED;
    // The follower comes with the end of the road-entry manoeuvre.
    const PathFollower* follower = tank.follower;
    if (!follower) return TankState::ENTERING;
    const Path* path = follower->path().Get();
    const float length = path ? path->length() : 0.0f;
    // The same test the path-driving routine ends on.
    if (static_cast<float>(follower->percent()) * length > length - kArrivalDistance) return TankState::ARRIVED;
    return TankState::ON_ROAD;
}

// Collects the templates that components name in the given settings, by the reflection the
// content loader uses (a soldier keeps its bullet private).
class TemplateFieldReader final : public SettingsVisitor {
public:
    TemplateFieldReader(std::set<std::string>& bullets, std::set<std::string>& explosions)
        : bullets_(bullets), explosions_(explosions) {}

    using SettingsVisitor::Field;
    void Field(const char* name, TemplateRef& v, bool) override {
        if (!v) return;
        std::string_view n = name;
        if (n == "bulletTemplate") bullets_.insert(RootName(v));
        if (n == "bulletExplodeTemplate") explosions_.insert(RootName(v));
    }

private:
    // A clone's root is named after the last part of its template's name, unless the template
    // names its root otherwise.
    static std::string RootName(const TemplateRef& t) {
        const std::string& name = t.tpl->name();
        size_t slash = name.rfind('/');
        return slash == std::string::npos ? name : name.substr(slash + 1);
    }
    std::set<std::string>& bullets_;
    std::set<std::string>& explosions_;
};

MarkerColors ColorsOf(std::string role, const Ref<MeshRenderer>& renderer) {
    MarkerColors m{std::move(role), {}};
    if (MeshRenderer* r = renderer.Get())
        for (size_t i = 0; i < r->materialCount(); ++i)
            if (const Material* mat = r->material(i)) m.colors.push_back(mat->GetColor("_BaseColor"));
    return m;
}

// A unit joins the road controller's list with distance 0 and is measured in the controller's
// next Update; until then its soldiers' own minimum says it is elsewhere.
std::optional<float> MeasuredDistance(float stored, const SoldierUnit* unit, int soldiers) {
    if (soldiers == 0 || !unit) return std::nullopt;
    if (stored == 0.0f && unit->GetMinimumDistance() != 0.0f) return std::nullopt;
    return stored;
}

}  // namespace

std::string_view TankStateName(TankState state) { return kTankStateNames[static_cast<size_t>(state)]; }

const TankView* LevelView::FindTank(ObjectHandle handle) const {
    for (const TankView& t : tanks)
        if (t.handle == handle) return &t;
    return nullptr;
}

LevelView LevelView::Take(Engine& engine) {
    LevelView view;
    Scene& scene = engine.scene();
    LevelController* lc = scene.FindObjectOfType<LevelController>();
    if (!lc) return view;
    const auto& templates = lc->levelTemplates();
    view.present = true;
    view.templateCount = static_cast<int>(templates.size());
    // Each wrapped first: content may set any int as the offset, and the sum must not overflow.
    const int count = view.templateCount;
    view.templateIndex =
        Mathf::WrapIndex(Mathf::WrapIndex(lc->levelIndex, count) + Mathf::WrapIndex(lc->startOffset, count), count);
    // The controller reads its list rotated by the start offset, so its own index picks the template.
    int own = Mathf::WrapIndex(lc->levelIndex, view.templateCount);
    if (own < view.templateCount && templates[static_cast<size_t>(own)])
        view.templateName = templates[static_cast<size_t>(own)].tpl->name();

    Level* level = lc->currentLevel.Get();
    GameObject* root = lc->currentLevelTransform.Get();
    if (level) {
        view.movementEnabled = level->enableMovement;
        view.markers = {ColorsOf("enemyTent", level->enemyTentRenderer), ColorsOf("baseTent", level->baseTentRenderer),
                        ColorsOf("enemyFlag", level->enemyFlagRenderer), ColorsOf("baseFlag", level->baseFlagRenderer)};
        view.done = level->isDone;
    }
    const KeptLevel& kept = Kept(engine.runState().Get<KeptLevel>(), scene, root, level ? &level->gameObject() : nullptr);
    if (level && kept.spawner) view.spawnCount = static_cast<int>(kept.spawner->times().size());
    if (root) {
        view.levelObject = root->handle();
        for (const KeptTank& k : kept.tanks) {
            GameObject* object = k.object.Get();
            if (!object || object->isDestroying()) continue;
            GameObject& o = *object;
            TankView t;
            t.handle = k.object;
            t.name = o.name();
            t.position = o.transform().position();
            t.rotation = o.transform().rotation();
            t.forward = o.transform().forward();
            t.state = StateOf(k);
            if (const TankFightController* fight = k.fight) {
                t.health = fight->health;
                if (const GameObject* turret = fight->turrentBase.Get()) t.turretRotation = turret->transform().rotation();
            }
            view.tanks.push_back(std::move(t));
        }
    }

    if (RoadController* rc = scene.FindObjectOfType<RoadController>()) {
        const auto& units = rc->roadSoldierUnits();
        const auto& distances = rc->roadSoldierDistances();
        for (size_t i = 0; i < units.size(); ++i) {
            UnitView u;
            const SoldierUnit* unit = units[i].Get();
            if (unit)
                for (const Ref<Soldier>& s : unit->soldierList())
                    if (const Soldier* soldier = s.Get(); soldier && !soldier->isDead) ++u.soldiers;
            if (i < distances.size()) u.distance = MeasuredDistance(distances[i], unit, u.soldiers);
            view.units.push_back(u);
        }
        if (rc->fighting()) {
            FightView f;
            for (const auto& follower : rc->roadTanks()) {
                const PathFollower* pf = follower.Get();
                const TankFightController* fight = pf ? pf->gameObject().GetComponent<TankFightController>() : nullptr;
                if (fight && fight->onFight) {
                    f.tank = pf->gameObject().name();
                    break;
                }
            }
            view.fight = f;
        }
    }
    return view;
}

ObjectCounts ObjectCounts::Take(Engine& engine) {
    ObjectCounts counts;
    Scene& scene = engine.scene();
    std::set<std::string> bulletNames, explosionNames;
    TemplateFieldReader reader(bulletNames, explosionNames);
    scene.ForEachObject([&](GameObject& o) {
        counts.tanks += o.GetComponent<TankController>() != nullptr;
        counts.soldiers += o.GetComponent<Soldier>() != nullptr;
        for (const auto& c : o.components()) c->Reflect(reader);
    });
    for (GameObject* root : scene.roots()) {
        counts.levelClones += root->GetComponent<Level>() != nullptr;
        counts.soldierUnits += root->GetComponent<SoldierUnit>() != nullptr;
        counts.bullets += bulletNames.count(root->name());
        counts.explosions += explosionNames.count(root->name());
    }
    counts.total = scene.objectCount();
    return counts;
}

}  // namespace yf::app
