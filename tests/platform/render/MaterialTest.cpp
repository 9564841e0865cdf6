/*
 * Checks that mesh renderers share the library's materials until one is asked for its own, and
 * that content builds give each renderer its own settings. The fixture puts two materials in the
 * engine's library, and renderers find them by name when they awake. Asking for material() or
 * materials() gives a renderer private instances to write to, while sharedMaterials() still shows
 * the asset and renderedMaterial() shows what is drawn. The last test goes through the content
 * library instead, building the same objects from a template and from a scene.
 */
#include <gtest/gtest.h>

#include "SceneTestContext.h"
#include "platform/content/ContentLibrary.h"
#include "platform/content/MemorySource.h"
#include "platform/content/SettingOverrides.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/EngineTypes.h"
#include "platform/render/MaterialLibrary.h"
#include "platform/render/MeshRenderer.h"

namespace yf::test {
namespace {

const Color kRed{1, 0, 0, 1};
const Color kBlue{0, 0, 1, 1};

class MeshRendererTest : public ::testing::Test {
protected:
    // Tent carries just a colour, Track just a texture and its offset, so a test can tell which
    // asset a slot came from and which property a write touched.
    void SetUp() override {
        Material tent;
        tent.SetColor("_BaseColor", kRed);
        ctx.engine.materials().Add("Tent", tent);
        Material track;
        track.SetTexture("_BaseMap", "tracks.png");
        track.SetTextureOffset("_BaseMap", {0.1f, 0.2f});
        ctx.engine.materials().Add("Track", track);
    }
    // Built the way content builds it: settings first, then Awake.
    MeshRenderer& Renderer(const std::string& name, std::vector<std::string> materials) {
        GameObject& o = ctx.Make(name);
        // Attach hands back the component just passed in, so the static cast to MeshRenderer
        // always fits.
        auto& r = static_cast<MeshRenderer&>(o.Attach(std::make_unique<MeshRenderer>()));
        r.materialNames = std::move(materials);
        ctx.scene().AwakeTree(o);
        return r;
    }
    SceneTestContext ctx;
};

TEST_F(MeshRendererTest, WritesGoToOwnInstancesAndLeaveTheSharedAssetAndOtherRenderersAlone) {
    MeshRenderer& a = Renderer("EnemyTent", {"Tent", "Track"});
    MeshRenderer& b = Renderer("BaseTent", {"Tent", "Track"});
    ASSERT_EQ(a.materialCount(), 2u);
    EXPECT_EQ(a.sharedMaterials()[0], b.sharedMaterials()[0]) << "both use the one asset";

    a.material()->SetColor("_BaseColor", kBlue);
    a.materials()[1].SetTextureOffset("_BaseMap", {0.5f, 0});

    // Asking again must return the instance written above; a fresh copy of the asset would be red.
    EXPECT_EQ(a.material()->GetColor("_BaseColor"), kBlue) << "the own instance is kept, not copied again";
    EXPECT_EQ(a.renderedMaterial(0)->GetColor("_BaseColor"), kBlue);
    EXPECT_EQ(a.sharedMaterials()[0]->GetColor("_BaseColor"), kRed);
    EXPECT_EQ(ctx.engine.materials().Find("Track")->GetTextureOffset("_BaseMap"), Vector2(0.1f, 0.2f));
    // Read before b is asked for a material of its own, so this still looks at the shared asset.
    EXPECT_EQ(b.renderedMaterial(0)->GetColor("_BaseColor"), kRed);
    EXPECT_EQ(b.material(1)->GetTextureOffset("_BaseMap"), Vector2(0.1f, 0.2f)) << "b copies the untouched asset";
    // Only the offset was written, so the texture name shows that the instance began as a full
    // copy.
    EXPECT_EQ(a.materials()[1].GetTexture("_BaseMap"), "tracks.png");
}

TEST_F(MeshRendererTest, TextureOffsetsAndColoursAreKeptPerPropertyName) {
    Material m("Plain");
    EXPECT_FALSE(m.HasColor("_BaseColor"));
    EXPECT_EQ(m.GetTextureOffset("_BaseMap"), Vector2(0, 0));
    m.SetTextureOffset("_BaseMap", {0.25f, 0});
    m.SetTextureOffset("_DetailMap", {0, 0.75f});
    m.SetColor("_BaseColor", kBlue);
    m.SetColor("_BaseColor", kRed);
    EXPECT_EQ(m.GetTextureOffset("_BaseMap"), Vector2(0.25f, 0));
    EXPECT_EQ(m.GetTextureOffset("_DetailMap"), Vector2(0, 0.75f));
    // A name whose scale was never set reads as (1, 1), just as an unset offset reads as (0, 0).
    EXPECT_EQ(m.GetTextureScale("_BaseMap"), Vector2(1, 1));
    EXPECT_TRUE(m.HasColor("_BaseColor"));
    EXPECT_EQ(m.GetColor("_BaseColor"), kRed);
    // The second SetColor replaced the first under the same name and added no entry.
    EXPECT_EQ(m.colors().size(), 1u);
}

TEST_F(MeshRendererTest, UnknownNamesAndMissingSlotsAreSkippedSafely) {
    MeshRenderer& r = Renderer("Flag", {"Nope", "Tent"});
    // An unknown name leaves no gap: Tent, second in the list, moves up to slot 0, and slot 1 is
    // then past the end.
    ASSERT_EQ(r.materialCount(), 1u);
    EXPECT_EQ(r.material()->name(), "Tent");
    EXPECT_EQ(r.material(1), nullptr);
    EXPECT_EQ(r.renderedMaterial(3), nullptr);

    // With no material names there are no slots, so even the default slot 0 gives null.
    MeshRenderer& bare = ctx.Make("Bare").AddComponent<MeshRenderer>();
    EXPECT_TRUE(bare.materials().empty());
    EXPECT_EQ(bare.material(), nullptr);
}

TEST_F(MeshRendererTest, TheLibraryOutlivesSceneLoads) {
    ctx.engine.AddScene("Yard", [](Scene& s) {
        GameObject& o = s.CreateObject("Tent");
        static_cast<MeshRenderer&>(o.Attach(std::make_unique<MeshRenderer>())).materialNames = {"Tent"};
        s.AwakeTree(o);
    });
    for (int load = 0; load < 2; ++load) {
        ctx.engine.LoadSceneNow(0);
        auto* r = ctx.scene().FindByName("Tent")->GetComponent<MeshRenderer>();
        ASSERT_EQ(r->materialCount(), 1u) << "load " << load;
        // Writes to the instance on each load; if a write reached the asset, the check after the
        // loop would find blue.
        r->material()->SetColor("_BaseColor", kBlue);
    }
    EXPECT_EQ(ctx.engine.materials().Find("Tent")->GetColor("_BaseColor"), kRed);
}

// Every build of kept settings gives each renderer its own record's values, the first time from
// the record and later from what it kept; a run's override of a scene's renderer takes over.
TEST_F(MeshRendererTest, EveryBuildGetsEachRenderersOwnSettings) {
    // Plain gives no settings and so must show the defaults. It stands beside Tent, of the same
    // component type, so that values leaking from one record to the other would be noticed. It
    // also comes first, which decides where the override below lands.
    const std::string objects = R"([{"name": "Plain", "components": [{"type": "MeshRenderer"}]},
        {"name": "Tent", "components": [{"type": "MeshRenderer", "mesh": "cone", "size": [2, 3, 4],
                                          "materials": ["Tent", "Tent"]}]}])";
    MemorySource files("content", {{"game.json", R"({"scenes": ["Main"], "materials": {"Tent": {}}})"},
                                   {"scenes/Main.json", R"({"objects": )" + objects + "}"},
                                   {"templates/Camp.json", R"({"root": {"children": )" + objects + "}}"}});
    ComponentRegistry registry;
    RegisterEngineTypes(registry);
    std::vector<ContentError> errors;
    auto library = ContentLibrary::Load(files, registry, errors);
    // The message is evaluated only when the assertion fails, so front() is not called on an empty
    // list after a good load.
    ASSERT_TRUE(library) << errors.front().ToString();
    library->InstallInto(ctx.engine);

    auto expect = [](const GameObject& root, const char* tentMesh) {
        const MeshRenderer* plain = root.transform().Find("Plain")->gameObject().GetComponent<MeshRenderer>();
        const MeshRenderer* tent = root.transform().Find("Tent")->gameObject().GetComponent<MeshRenderer>();
        EXPECT_EQ(plain->mesh, "box");
        EXPECT_EQ(plain->size, (Vector3{1, 1, 1}));
        EXPECT_TRUE(plain->materialNames.empty());
        EXPECT_EQ(tent->mesh, tentMesh);
        EXPECT_EQ(tent->size, (Vector3{2, 3, 4}));
        EXPECT_EQ(tent->materialNames, (std::vector<std::string>{"Tent", "Tent"}));
    };
    // The first round builds from the record and the later ones from kept settings, so a single
    // clone would not cover both ways.
    for (int clone = 0; clone < 3; ++clone) {
        SCOPED_TRACE("clone " + std::to_string(clone));
        expect(ctx.scene().Clone(library->FindTemplate("Camp"), {}, Quaternion::identity()), "cone");
    }
    // The override names scene 0, a component type and a field, but no object, so it goes to the
    // first MeshRenderer found, which is Plain.
    ctx.engine.runState().Get<SettingOverrides>().Set(0, "MeshRenderer", "mesh", std::string("sphere"));
    for (int load = 0; load < 3; ++load) {
        SCOPED_TRACE("load " + std::to_string(load));
        ctx.engine.LoadSceneNow(0);
        const MeshRenderer* plain = ctx.scene().FindByName("Plain")->GetComponent<MeshRenderer>();
        const MeshRenderer* tent = ctx.scene().FindByName("Tent")->GetComponent<MeshRenderer>();
        EXPECT_EQ(plain->mesh, "sphere") << "the first renderer a find meets";
        // Tent has the same type and field, yet must keep its own mesh on every load.
        EXPECT_EQ(tent->mesh, "cone");
        EXPECT_EQ(tent->materialNames, (std::vector<std::string>{"Tent", "Tent"}));
    }
}

}  // namespace
}  // namespace yf::test
