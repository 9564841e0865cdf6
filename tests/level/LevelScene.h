#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "../core/CoreScene.h"
#include "SceneTestContext.h"
#include "level/Level.h"
#include "level/LevelController.h"
#include "level/LevelEndController.h"
#include "level/SpawnController.h"
#include "platform/path/Path.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/CodeTemplate.h"
#include "Settings.h"
#include "platform/scene/Reflector.h"
#include "platform/storage/IntStore.h"
#include "road/RoadController.h"

namespace yf::test {

// Distinct shared colour assets of one side (tent with two materials, flag with one).
struct SideColors {
    std::shared_ptr<Material> tent0, tent1, flag;
    static SideColors Make(const std::string& side, Color tent0, Color tent1, Color flag) {
        auto asset = [&](const std::string& part, Color c) {
            auto m = std::make_shared<Material>(side + part);
            m->SetColor("_BaseColor", c);
            return m;
        };
        return {asset("Tent0", tent0), asset("Tent1", tent1), asset("Flag", flag)};
    }
};

inline const Color kBaseTent0{0.2f, 0.4f, 1.0f}, kBaseTent1{0.1f, 0.1f, 0.8f}, kBaseFlag{0.0f, 0.6f, 1.0f};
inline const Color kEnemyTent0{1.0f, 0.2f, 0.2f}, kEnemyTent1{0.6f, 0.0f, 0.0f}, kEnemyFlag{1.0f, 0.5f, 0.0f};

// One level template built in code: a Level root with a road, the two tents and their flags, a
// camera point, a spawner and an end trigger near the road's start.
struct LevelSpec {
    std::string name = "A";
    Vector3 enemyTentPosition{0, 0, 30};
    Vector3 enemyTentEuler{0, 180, 0};
    std::vector<float> spawnTimes{};
    TemplateRef soldierUnit{};
    // Where the road object sits in the level; its points are relative to it.
    Vector3 roadPosition{0, 0, 0};
};

// Template builders attach components without waking them; the clone wakes the whole tree.
template <class T>
T& Add(GameObject& o) {
    return static_cast<T&>(o.Attach(std::make_unique<T>()));
}

// A flag's rest place under its pole top; the bob goes to (-1, 0.5, 0) and back.
inline constexpr Vector3 kFlagRest{-0.5f, 0, 0};

inline TemplateRef LevelTemplate(LevelSpec spec, SideColors base, SideColors enemy) {
    return CodeTemplate::Make(spec.name, [spec, base, enemy](Scene& s, GameObject* parent) -> GameObject& {
        GameObject& root = s.CreateObject(spec.name, parent);
        Level& level = Add<Level>(root);

        GameObject& road = s.CreateObject("Road", &root);
        road.transform().SetLocalPosition(spec.roadPosition);
        Path& path = Add<Path>(road);
        path.SetPoints({{0, 0, 1}, {-3, 0, 10}, {-2, 0, 20}, spec.enemyTentPosition - spec.roadPosition});

        auto renderer = [&](const char* name, GameObject* under, Vector3 pos,
                            std::vector<std::shared_ptr<Material>> materials) -> MeshRenderer& {
            GameObject& o = s.CreateObject(name, under);
            o.transform().SetLocalPosition(pos);
            MeshRenderer& r = Add<MeshRenderer>(o);
            r.SetSharedMaterials(std::move(materials));
            return r;
        };
        auto flag = [&](const char* pole, Vector3 polePos, const SideColors& side) -> MeshRenderer& {
            GameObject& p = s.CreateObject(pole, &root);
            p.transform().SetLocalPosition(polePos);
            GameObject& top = s.CreateObject("Top", &p);
            top.transform().SetLocalPosition({0, 2.5f, 0});
            return renderer("Flag", &top, kFlagRest, {side.flag});
        };
        MeshRenderer& baseTent = renderer("BaseTent", &root, {0, 0, -2}, {base.tent0, base.tent1});
        MeshRenderer& enemyTent = renderer("EnemyTent", &root, spec.enemyTentPosition, {enemy.tent0, enemy.tent1});
        enemyTent.transform().SetLocalEulerAngles(spec.enemyTentEuler);
        level.path = &path;
        level.baseTentRenderer = &baseTent;
        level.enemyTentRenderer = &enemyTent;
        level.baseFlagRenderer = &flag("BaseFlagPole", {2, 0, -2}, base);
        level.enemyFlagRenderer = &flag("EnemyFlagPole", spec.enemyTentPosition + Vector3{2, 0, 0}, enemy);

        GameObject& point = s.CreateObject("CameraPoint", &root);
        point.transform().SetLocalPosition({1, 0, 12});
        level.cameraTarget = point.handle();

        GameObject& spawner = s.CreateObject("Spawner", &root);
        SpawnController& spawn = Add<SpawnController>(spawner);
        Settings().Set("spawnTimes", spec.spawnTimes).Set("soldierUnit", spec.soldierUnit).WriteTo(spawn);

        // The trigger sits one level down, so the end controller finds its Level above it.
        GameObject& end = s.CreateObject("EndTrigger", &s.CreateObject("Ends", &root));
        end.transform().SetLocalPosition({0, 0.5f, 1});
        BoxCollider& box = Add<BoxCollider>(end);
        box.isTrigger = true;
        box.size = {6, 1, 2};
        Add<LevelEndController>(end);
        return root;
    });
}

// A soldier unit stand-in: a bare object under the name "Unit".
inline TemplateRef UnitTemplate() {
    return CodeTemplate::Make("Unit", [](Scene& s, GameObject* parent) -> GameObject& {
        return s.CreateObject("Unit", parent);
    });
}

// A headless run whose scene 0 is the core scene with a road controller and a level controller
// over the given templates; Load builds it and runs the first frame, which does the set-up.
class LevelScene {
public:
    LevelScene()
        : base(SideColors::Make("Base", kBaseTent0, kBaseTent1, kBaseFlag)),
          enemy(SideColors::Make("Enemy", kEnemyTent0, kEnemyTent1, kEnemyFlag)) {}

    TemplateRef Template(LevelSpec spec) { return LevelTemplate(std::move(spec), base, enemy); }

    void Load(std::vector<TemplateRef> levels, std::optional<int> storedIndex = std::nullopt) {
        if (storedIndex) ctx.engine.store().SetInt(LevelController::kLevelIndexKey, *storedIndex);
        ctx.engine.AddScene("Game", [levels](Scene& s) {
            BuildCoreScene(s);
            s.CreateObject("RoadController").AddComponent<RoadController>();
            LevelController& lc = s.CreateObject("LevelController").AddComponent<LevelController>();
            Settings().Set("levels", levels).WriteTo(lc);
        });
        ctx.engine.LoadSceneNow(0);
        ctx.StepFrames(1);
    }
    // Loads and presses Start; the first level runs once the start delay has passed.
    void LoadAndPlay(std::vector<TemplateRef> levels) {
        Load(std::move(levels));
        ASSERT_TRUE(Button::FindInteractable(ctx.scene(), "Start")->Press());
        ctx.Step(0.1);
    }

    LevelController& lc() { return *ctx.scene().FindObjectOfType<LevelController>(); }
    RoadController& rc() { return *ctx.scene().FindObjectOfType<RoadController>(); }
    GameManager& gm() { return *ctx.scene().FindObjectOfType<GameManager>(); }
    Level& current() { return *lc().currentLevel; }
    std::string NameOf(ObjectHandle h) { return h.Get() ? h.Get()->name() : "(none)"; }
    // Names of the root objects that carry a Level, in scene order.
    std::vector<std::string> LevelsInScene() {
        std::vector<std::string> names;
        for (GameObject* root : ctx.scene().roots())
            if (root->GetComponent<Level>() && !root->isDestroying()) names.push_back(root->name());
        return names;
    }
    size_t Count(const std::string& name) {
        size_t n = 0;
        ctx.scene().ForEachObject([&](GameObject& o) { n += o.name() == name; });
        return n;
    }

    SideColors base, enemy;
    SceneTestContext ctx;
};

class LevelSceneTest : public ::testing::Test, public LevelScene {};

}  // namespace yf::test
