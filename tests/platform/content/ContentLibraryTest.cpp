/*
 * Loads valid content and checks the objects built from it, both by cloning templates into a scene
 * and by installing the library into an engine and loading its scenes. The fixture's tests load
 * the example files; the later tests write small JSON files inline and load them through a
 * MemorySource. The library has to be loaded first, and a run's SettingOverrides have to be set
 * before the scene load that should show them. Some tests repeat the same checks for both values
 * of ContentLibrary::Check.
 */
#include <gtest/gtest.h>

#include "ContentFixtures.h"
#include "ContentTestComponents.h"
#include "SceneTestContext.h"
#include "platform/content/ContentLibrary.h"
#include "platform/content/MemorySource.h"
#include "platform/content/SettingOverrides.h"
#include "platform/render/MaterialLibrary.h"
#include "platform/scene/Transform.h"

namespace yf::test {
namespace {

std::string Errors(const std::vector<ContentError>& errors) {
    std::string out;
    for (const ContentError& e : errors) out += e.ToString() + "\n";
    return out;
}

// Compares each axis within 1e-4, because rotations pass through quaternions and come back as
// Euler angles with rounding errors: 90 degrees may return as 89.99999.
void ExpectNear(Vector3 actual, Vector3 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

// Content checked at load, and content checked before (readied on demand), must build alike.
constexpr ContentLibrary::Check kChecks[] = {ContentLibrary::Check::EVERYTHING, ContentLibrary::Check::CHECKED_BEFORE};
std::string CheckName(ContentLibrary::Check check) {
    return check == ContentLibrary::Check::EVERYTHING ? "checked at load" : "readied on demand";
}

// Looks up a path such as "Barrel/Muzzle" below o. A missing child throws, which GoogleTest
// reports as a failure of the running test; an ASSERT cannot be used here because it returns
// without a value and this function must give a reference.
GameObject& Child(GameObject& o, std::string_view path) {
    Transform* t = o.transform().Find(path);
    if (!t) throw std::runtime_error("no child " + std::string(path));
    return t->gameObject();
}

class ContentLibraryTest : public ::testing::Test {
protected:
    void SetUp() override {
        library = ContentLibrary::Load(FixtureContent("content/example"), TestRegistry(), errors);
        // A fatal failure in SetUp keeps the test body from running, so the tests can use library
        // without checking it.
        ASSERT_TRUE(library) << Errors(errors);
        ASSERT_TRUE(errors.empty());
    }
    GameObject& CloneTank() {
        return ctx.scene().Clone(library->FindTemplate("Tank"), Vector3{0, 0, 0}, Quaternion::identity());
    }

    SceneTestContext ctx;
    std::vector<ContentError> errors;
    // Declared last, so it is destroyed before ctx: objects still in the scene outlive this handle
    // on the library.
    std::optional<ContentLibrary> library;
};

TEST_F(ContentLibraryTest, TemplateBuildsItsTreeWithNestedInstancesAndTheirOverrides) {
    // The names come in byte order, which puts "parts/Wheel" after the capitals, and the part
    // before the slash belongs to the template's name.
    EXPECT_EQ(library->templateNames(),
              (std::vector<std::string>{"Bullet", "HeavyTank", "Tank", "Turret", "parts/Wheel"}));
    GameObject& tank = CloneTank();
    EXPECT_EQ(tank.name(), "Tank");
    EXPECT_EQ(tank.tag(), "Player");
    EXPECT_EQ(tank.layer(), 8);
    ASSERT_EQ(tank.transform().childCount(), 4u);
    std::vector<std::string> names;
    for (size_t i = 0; i < 4; ++i) names.push_back(tank.transform().GetChild(i).gameObject().name());
    EXPECT_EQ(names, (std::vector<std::string>{"Hull", "TurretL", "WheelL", "WheelR"}));

    GameObject& turret = Child(tank, "TurretL");
    ExpectNear(turret.transform().localPosition(), {1, 0, 0});
    ExpectNear(turret.transform().localEulerAngles(), {0, 90, 0});
    ExpectNear(Child(tank, "WheelL").transform().localScale(), {0.5f, 0.5f, 0.5f});
    // Child finds WheelR even though it is inactive, so the lookup does not skip inactive objects.
    EXPECT_FALSE(Child(tank, "WheelR").activeSelf());
    EXPECT_TRUE(Child(tank, "WheelL").activeSelf());

    Gun* gun = turret.GetComponent<Gun>();
    ASSERT_NE(gun, nullptr);
    // The instance's override wins over the template; values it does not name stay the template's.
    EXPECT_EQ(gun->fireRate, 5);
    EXPECT_EQ(gun->ammo, 30);
    EXPECT_TRUE(gun->automatic);
    EXPECT_EQ(gun->label, "cannon");
    ExpectNear(gun->offset, {0, 0.5f, 0});
    ExpectNear(gun->aim.eulerAngles(), {0, 90, 0});
    EXPECT_EQ(gun->tint, Color(1, 0.5f, 0, 1));
    EXPECT_EQ(Child(turret, "Barrel/Muzzle").GetComponent<Muzzle>()->flash, 0.9f);
}

TEST_F(ContentLibraryTest, ReferencesResolveInTheFileThatWroteThem) {
    GameObject& tank = CloneTank();
    GameObject& turret = Child(tank, "TurretL");
    Gun& gun = *turret.GetComponent<Gun>();
    // "barrel" comes from Tank's override, so "Hull" is Tank's child, not one of Turret's.
    EXPECT_EQ(gun.barrel, Child(tank, "Hull").handle());
    EXPECT_EQ(gun.muzzle.Get(), Child(turret, "Barrel/Muzzle").GetComponent<Muzzle>());
    ASSERT_TRUE(gun.bullet);
    EXPECT_EQ(gun.bullet.tpl->name(), "Bullet");
    // Records merge member by member; lists are replaced whole.
    EXPECT_EQ(gun.burst.count, 3);
    EXPECT_EQ(gun.burst.delay, 0.3f);
    EXPECT_EQ(gun.burst.target, turret.handle()) << "\".\" is the root of the template that wrote it";
    ASSERT_EQ(gun.bursts.size(), 1u);
    EXPECT_EQ(gun.bursts[0].count, 7);
    EXPECT_EQ(gun.bursts[0].delay, 0);

    Commander& commander = *tank.GetComponent<Commander>();
    EXPECT_EQ(commander.mainGun.Get(), &gun);
    // The flag is read right after Clone with no frame run in between, so the clone must have
    // resolved its references and run Awake by the time it returns.
    EXPECT_TRUE(commander.gunAliveAtAwake) << "references are resolved before Awake";
    EXPECT_EQ(commander.self, tank.handle());
    EXPECT_EQ(commander.hull, Child(tank, "Hull").handle());
    EXPECT_EQ(commander.wheels,
              (std::vector<ObjectHandle>{Child(tank, "WheelL").handle(), Child(tank, "WheelR").handle()}));
    ASSERT_EQ(commander.muzzles.size(), 2u);
    EXPECT_EQ(commander.muzzles[0].Get(), Child(tank, "TurretL/Barrel/Muzzle").GetComponent<Muzzle>());
    EXPECT_EQ(commander.muzzles[1].Get(), Child(tank, "Hull/Spare").GetComponent<Muzzle>())
        << "an inactive object is still a reference target";
}

TEST_F(ContentLibraryTest, ATemplateMayBeAnotherTemplateWithOverrides) {
    GameObject& heavy = ctx.scene().Clone(library->FindTemplate("HeavyTank"), Vector3{}, Quaternion::identity());
    EXPECT_EQ(heavy.name(), "HeavyTank");
    Gun& gun = *Child(heavy, "TurretL").GetComponent<Gun>();
    // A plain Tank has 5 here and its barrel is Hull; the variant's override is applied outside
    // Tank's own, so 20 and WheelL win.
    EXPECT_EQ(gun.fireRate, 20);
    EXPECT_EQ(gun.barrel, Child(heavy, "WheelL").handle()) << "the variant's paths start at its root, the Tank";
    EXPECT_EQ(heavy.GetComponent<Commander>()->hull, Child(heavy, "Hull").handle());
}

TEST_F(ContentLibraryTest, EachCloneReferencesItsOwnObjectsAndTemplateSettingsClone) {
    GameObject& first = CloneTank();
    GameObject& second = ctx.scene().Clone(library->FindTemplate("Tank"), Vector3{5, 0, 0}, Quaternion::identity());
    EXPECT_EQ(second.GetComponent<Commander>()->hull, Child(second, "Hull").handle());
    // Handles differ per object, so this catches a clone that kept the first one's resolved
    // references; comparing names would not.
    EXPECT_NE(second.GetComponent<Commander>()->hull, first.GetComponent<Commander>()->hull);
    ExpectNear(second.transform().position(), {5, 0, 0});

    // The reference is taken from a built component, not from the library, to show that a resolved
    // setting can be cloned directly.
    TemplateRef bullet = Child(first, "TurretL").GetComponent<Gun>()->bullet;
    GameObject& shot = ctx.scene().Clone(bullet, Vector3{0, 1, 0}, Quaternion::identity());
    EXPECT_EQ(shot.name(), "Bullet") << "a template root without a name takes the template's";
    EXPECT_EQ(shot.GetComponent<Muzzle>()->flash, 0.1f);
    EXPECT_FALSE(library->FindTemplate("Nothing"));
}

TEST_F(ContentLibraryTest, ScenesGoToTheEngineInBuildOrderWithTheirMaterials) {
    library->InstallInto(ctx.engine);
    ASSERT_EQ(ctx.engine.sceneCount(), 2u);
    std::shared_ptr<Material> steel = ctx.engine.materials().Find("Steel");
    ASSERT_TRUE(steel);
    // 128 / 255 is about 0.50196, so the tolerance of 1e-6 tells the byte value from a plain 0.5.
    EXPECT_NEAR(steel->GetColor("_BaseColor").r, 128.0f / 255.0f, 1e-6f);
    std::shared_ptr<Material> track = ctx.engine.materials().Find("Track");
    ASSERT_TRUE(track);
    EXPECT_EQ(track->GetTexture("_BaseMap"), "tracks");
    EXPECT_EQ(track->GetTextureOffset("_BaseMap"), (Vector2{0, 0.5f}));

    ctx.engine.LoadSceneNow(0);
    Scene& scene = ctx.scene();
    EXPECT_EQ(scene.name(), "Main");
    ASSERT_EQ(scene.roots().size(), 3u);
    GameObject& player = *scene.roots()[0];
    EXPECT_EQ(player.name(), "Player");
    ExpectNear(player.transform().position(), {0, 0, 5});
    Gun& gun = *Child(player, "TurretL").GetComponent<Gun>();
    EXPECT_EQ(gun.fireRate, 9) << "the outermost override wins";
    EXPECT_EQ(gun.barrel, scene.FindByName("Ground")->handle()) << "a scene's paths start at its roots";

    Spawner& spawner = *scene.FindByName("Spawner")->GetComponent<Spawner>();
    ASSERT_EQ(spawner.levels.size(), 2u);
    EXPECT_EQ(spawner.levels[0].tpl->name(), "Tank");
    EXPECT_EQ(spawner.levels[1].tpl->name(), "Bullet");
    EXPECT_EQ(spawner.target, Child(player, "Hull").handle());
    EXPECT_EQ(spawner.commander.Get(), player.GetComponent<Commander>());
    EXPECT_EQ(spawner.times, (std::vector<float>{0.5f, 2}));
    EXPECT_EQ(spawner.points, (std::vector<Vector3>{{0, 0, 0}, {1, 2, 3}}));
    EXPECT_EQ(spawner.tags, (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(player.GetComponent<Commander>()->gunAliveAtAwake);

    MeshRenderer& ground = *scene.FindByName("Ground")->GetComponent<MeshRenderer>();
    EXPECT_EQ(ground.mesh, "plane");
    ASSERT_EQ(ground.sharedMaterials().size(), 1u);
    // Compares shared pointers, so the renderer must use the very material the engine's library
    // holds, not an equal copy.
    EXPECT_EQ(ground.sharedMaterials()[0], steel);

    // The second load changes the current scene, so the checks ask ctx.scene() again and leave the
    // references taken above alone.
    ctx.engine.LoadSceneNow(1);
    EXPECT_EQ(ctx.scene().name(), "Second");
    ASSERT_EQ(ctx.scene().roots().size(), 1u);
    EXPECT_EQ(ctx.scene().roots()[0]->name(), "Empty");
}

TEST_F(ContentLibraryTest, TemplateReferencesKeepTheLibraryAlive) {
    TemplateRef tank = library->FindTemplate("Tank");
    // Drops the fixture's library before cloning, so the clone works only if the TemplateRef
    // itself keeps the templates alive, including those nested in Tank.
    library.reset();
    GameObject& clone = ctx.scene().Clone(tank, Vector3{}, Quaternion::identity());
    EXPECT_TRUE(Child(clone, "TurretL").GetComponent<Gun>()->bullet);
}

// A scene's setting is read from the settings the loader checked and kept, without a build: the
// component a find would meet first, inside template instances too, with the value that wins.
TEST(SceneSettingQuery, ReadsTheFirstActiveComponentsSettingWithItsPath) {
    const std::string spawner = R"({"type": "Spawner", "levels": LEVELS})";
    auto scene = [&](const std::string& objects) { return "{\"objects\": [" + objects + "]}"; };
    // Puts a JSON list in place of the 6 characters of LEVELS. s is a copy, so the placeholder is
    // still in spawner for the next call. The list ["Bullet"] gives {"type": "Spawner", "levels":
    // ["Bullet"]}.
    auto with = [&](const std::string& levels) {
        std::string s = spawner;
        return s.replace(s.find("LEVELS"), 6, levels);
    };
    struct Case {
        const char* what;
        std::string objects;
        int count;  // -1: no answer
        // Where the winning value stands in Main.json; its indexes count objects the search passes
        // over too.
        const char* path;
    };
    // In "inactive first" the object Off has a Spawner with one level, but the answer is the 3
    // levels of S under P; the path still says /objects/1 because Off keeps index 0. In the
    // overridden case Holder.json gives one level and the scene's override two, so the count is 2
    // and the path leads to the override, not to the template.
    const Case cases[] = {
        {"plain", R"({"name": "S", "components": [)" + with(R"(["Bullet", "Bullet"])") + "]}", 2,
         "/objects/0/components/0/levels"},
        {"inactive first", R"({"name": "Off", "active": false, "components": [)" + with(R"(["Bullet"])") +
                               R"(]}, {"name": "P", "children": [{"name": "S", "components": [)" +
                               with(R"(["Bullet", "Bullet", "Bullet"])") + "]}]}",
         3, "/objects/1/children/0/components/0/levels"},
        {"instance first", R"({"template": "Bullet"}, {"name": "S", "components": [)" + with(R"(["Bullet"])") + "]}",
         1, "/objects/1/components/0/levels"},
        {"inside an instance, overridden",
         R"({"template": "Holder", "overrides": [{"path": "S", "type": "Spawner", "settings": {"levels": ["Bullet", "Bullet"]}}]})",
         2, "/objects/0/overrides/0/settings/levels"},
        {"none", R"({"name": "Empty"})", -1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemorySource files("content", {{"game.json", R"({"scenes": ["Main"]})"},
                                       {"templates/Bullet.json", R"({"root": {"components": [{"type": "Muzzle"}]}})"},
                                       {"templates/Holder.json", R"({"root": {"children": [{"name": "S", "components": [)" +
                                                                     with(R"(["Bullet"])") + "]}]}}"},
                                       {"scenes/Main.json", scene(c.objects)}});
        for (ContentLibrary::Check check : kChecks) {
            SCOPED_TRACE(CheckName(check));
            std::vector<ContentError> errors;
            auto library = ContentLibrary::Load(files, TestRegistry(), errors, check);
            ASSERT_TRUE(library) << Errors(errors);
            const RecordedSetting* levels = library->FindSceneSetting(0, "Spawner", "levels");
            if (c.count < 0) {
                EXPECT_FALSE(levels);
                continue;
            }
            ASSERT_TRUE(levels);
            // The pointer form of any_cast gives null for a different type instead of throwing, so
            // the ASSERT can explain the mismatch.
            const auto* list = std::any_cast<std::vector<RecordedTemplate>>(&levels->value);
            ASSERT_TRUE(list) << "a template list is kept as template names";
            EXPECT_EQ(static_cast<int>(list->size()), c.count);
            EXPECT_EQ((*list)[0].name, "Bullet");
            EXPECT_EQ(levels->jsonPath, c.path);
            EXPECT_EQ(*levels->file, "content/scenes/Main.json");
            EXPECT_FALSE(library->FindSceneSetting(0, "Spawner", "target")) << "a setting not given has no value";
        }
    }
}

// An override is the run's own: its builds (restarts too) see it, the library and another engine
// built from the same library keep the content's values.
TEST(SceneSettingOverride, OneRunBuildsItAndAnotherEngineOnTheLibraryDoesNot) {
    MemorySource files("content",
                       {{"game.json", R"({"scenes": ["Main"]})"},
                        {"scenes/Main.json", R"({"objects": [{"name": "A", "components": [{"type": "Gun", "fireRate": 1, "ammo": 3}]},
                                                             {"name": "B", "components": [{"type": "Gun", "fireRate": 1, "ammo": 4}]}]})"}});
    std::vector<ContentError> errors;
    auto library = ContentLibrary::Load(files, TestRegistry(), errors);
    ASSERT_TRUE(library) << Errors(errors);
    ASSERT_TRUE(library->FindSceneSetting(0, "Gun", "ammo"));
    // The 3 is A's, the first of the two guns. The value form of any_cast throws on another type,
    // so this also fixes that the setting is kept as an int.
    EXPECT_EQ(std::any_cast<int>(library->FindSceneSetting(0, "Gun", "ammo")->value), 3);

    SceneTestContext overridden, plain;
    library->InstallInto(overridden.engine);
    library->InstallInto(plain.engine);
    // The overrides live in the run state of this engine alone; the one in plain gets none. They
    // are set before LoadSceneNow because the build applies them.
    SettingOverrides& overrides = overridden.engine.runState().Get<SettingOverrides>();
    overrides.Set(0, "Gun", "ammo", 7);
    overrides.Set(0, "Gun", "label", std::string("given by the run"));
    overrides.Set(0, "Gun", "ammo", 8);  // the last one written wins
    ASSERT_TRUE(overrides.Find(0, "Gun", "ammo"));
    // Overrides are kept per scene index, so one for scene 0 does not answer for scene 1.
    EXPECT_FALSE(overrides.Find(1, "Gun", "ammo"));

    // Looks the gun up again on each call, because a load builds the scene anew; root 0 is A and
    // root 1 is B.
    auto gun = [](SceneTestContext& ctx, size_t root) { return ctx.scene().roots()[root]->GetComponent<Gun>(); };
    // The second load shows that building the scene does not use the override up.
    for (int load = 0; load < 2; ++load) {
        SCOPED_TRACE(load == 0 ? "first load" : "restart");
        overridden.engine.LoadSceneNow(0);
        plain.engine.LoadSceneNow(0);
        EXPECT_EQ(gun(overridden, 0)->ammo, 8);
        EXPECT_EQ(gun(overridden, 0)->label, "given by the run") << "a setting the content left out";
        EXPECT_EQ(gun(overridden, 0)->fireRate, 1.0f) << "the record's other settings stay";
        EXPECT_EQ(gun(overridden, 1)->ammo, 4) << "only the component a find meets first";
        EXPECT_EQ(gun(plain, 0)->ammo, 3);
        EXPECT_EQ(gun(plain, 0)->label, "");
    }
    EXPECT_EQ(std::any_cast<int>(library->FindSceneSetting(0, "Gun", "ammo")->value), 3) << "the library is untouched";
}

// A template placed inside others shares its kept settings with them, its paths naming its own
// scopes: every build, and a run's override of one of its settings, must resolve them in the
// instance's scope, not in the scope of whatever comes first (a scene root of the same name).
TEST(PlacedTemplateSettings, ResolvePathsInTheInstanceWhereverItIsPlaced) {
    // Armed ends up inside two other objects, at Rack/Top/Armed, with its own Barrel, while the
    // scene has a root object also called Barrel that a lookup in the wrong scope would find. The
    // path is written as a plain setting, inside a record and inside a list of records, so all
    // three forms are covered.
    MemorySource files(
        "content",
        {{"game.json", R"({"scenes": ["Main"]})"},
         {"templates/Armed.json",
          R"({"root": {"components": [{"type": "Gun", "fireRate": 1, "ammo": 3, "barrel": "Barrel",
                                        "burst": {"target": "Barrel"}, "bursts": [{"target": "Barrel"}]}],
                       "children": [{"name": "Barrel"}]}})"},
         {"templates/Rack.json", R"({"root": {"children": [{"name": "Top", "children": [{"template": "Armed"}]}]}})"},
         {"scenes/Main.json", R"({"objects": [{"name": "Barrel"}, {"template": "Rack"}]})"}});

    // A second clone applies the records the first one kept (on demand, the first clone's build
    // made them).
    enum class How { SCENE, SCENE_WITH_OVERRIDE, CLONE, SECOND_CLONE };
    // Runs both checks with each of the four ways to build. Only the first pair is spelled out,
    // which gives the braced list its element type.
    for (auto [check, how] : {std::pair{kChecks[0], How::SCENE}, {kChecks[0], How::SCENE_WITH_OVERRIDE},
                              {kChecks[0], How::CLONE}, {kChecks[0], How::SECOND_CLONE}, {kChecks[1], How::SCENE},
                              {kChecks[1], How::SCENE_WITH_OVERRIDE}, {kChecks[1], How::CLONE},
                              {kChecks[1], How::SECOND_CLONE}}) {
        SCOPED_TRACE(CheckName(check) + " " + std::to_string(static_cast<int>(how)));
        // A library of its own each time: one readied on demand starts with nothing readied.
        std::vector<ContentError> errors;
        auto library = ContentLibrary::Load(files, TestRegistry(), errors, check);
        ASSERT_TRUE(library) << Errors(errors);
        SceneTestContext ctx;
        library->InstallInto(ctx.engine);
        GameObject* rack = nullptr;
        if (how == How::CLONE || how == How::SECOND_CLONE) {
            // With SECOND_CLONE the loop runs for n = 2 and n = 1 and rack ends as the later
            // clone, so that is the one checked.
            for (int n = how == How::CLONE ? 1 : 2; n > 0; --n)
                rack = &ctx.scene().Clone(library->FindTemplate("Rack"), Vector3{0, 0, 0}, Quaternion::identity());
        } else {
            // Must come before LoadSceneNow, which applies it. The first Gun in scene 0 is the one
            // in Armed, as the root Barrel has no components.
            if (how == How::SCENE_WITH_OVERRIDE) ctx.engine.runState().Get<SettingOverrides>().Set(0, "Gun", "ammo", 7);
            ctx.engine.LoadSceneNow(0);
            rack = ctx.scene().roots()[1];
        }
        // Neither the instance in Rack nor Armed's root gives a name, so the object is found under
        // the template's name.
        GameObject& armed = Child(*rack, "Top/Armed");
        const Gun* gun = armed.GetComponent<Gun>();
        ASSERT_TRUE(gun);
        EXPECT_EQ(gun->ammo, how == How::SCENE_WITH_OVERRIDE ? 7 : 3);
        // Addresses are compared because the names are equal: the scene's root Barrel would pass a
        // check by name.
        GameObject* barrel = &Child(armed, "Barrel");
        EXPECT_EQ(gun->barrel.Get(), barrel);
        EXPECT_EQ(gun->burst.target.Get(), barrel);
        ASSERT_EQ(gun->bursts.size(), 1u);
        EXPECT_EQ(gun->bursts[0].target.Get(), barrel);
    }
}

}  // namespace
}  // namespace yf::test
