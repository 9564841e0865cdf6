/*
 * Checks the strip of mesh that a ribbon builds along a path: where it lies, how wide it is, which
 * way it faces and how it is drawn. A helper attaches a ribbon with its settings in place and
 * wakes it, after which the mesh can be read at once. A shared check then turns the mesh into
 * world space and compares each cross section with the path at the same share of its length. The
 * tests apply it to a ribbon on the path's own object and to one on an offset child that is moved
 * later.
 */
#include <gtest/gtest.h>

#include "../path/PathFixtures.h"
#include "SceneTestContext.h"
#include "platform/path/Path.h"
#include "platform/render/MaterialLibrary.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/PathRibbon.h"

namespace yf::test {
namespace {

// Built the way content builds it: settings first, then Awake.
PathRibbon& AddRibbon(SceneTestContext& ctx, GameObject& o, float width, float height, Path* path = nullptr) {
    // The settings must be in place before the wake, as the mesh is built from them. A null path
    // still works on an object that carries a path itself, which the first test relies on.
    auto& ribbon = static_cast<PathRibbon&>(o.Attach(std::make_unique<PathRibbon>()));
    ribbon.width = width;
    ribbon.height = height;
    ribbon.path = path;
    ctx.scene().AwakeTree(o);
    return ribbon;
}

Vector3 World(const GameObject& o, Vector3 local) { return o.transform().TransformPoint(local); }

// Every cross section sits on the path at the height offset, spans the width square to the path,
// and every triangle faces up.
void ExpectRibbonAlong(const GameObject& owner, const Path& path, const Mesh& mesh, float width, float height) {
    ASSERT_GE(mesh.vertices.size(), 4u);
    ASSERT_EQ(mesh.vertices.size() % 2, 0u);
    ASSERT_EQ(mesh.normals.size(), mesh.vertices.size());
    ASSERT_EQ(mesh.uvs.size(), mesh.vertices.size());
    // Each cross section has two vertices and each gap between neighbours has two triangles. With
    // 8 vertices there are 3 gaps, 6 triangles and 18 indices, which is 3 * (8 - 2).
    ASSERT_EQ(mesh.indices.size(), 3 * (mesh.vertices.size() - 2));
    // This counts the gaps, one fewer than the vertex pairs, so the last pair falls exactly on 1.
    // With 8 vertices the shares are 0, 1/3, 2/3 and 1. The size check above keeps it from being
    // zero.
    const size_t sections = mesh.vertices.size() / 2 - 1;
    for (size_t i = 0; i < mesh.vertices.size(); i += 2) {
        const Vector3 left = World(owner, mesh.vertices[i]), right = World(owner, mesh.vertices[i + 1]);
        const Vector3 centre = (left + right) * 0.5f;
        // Sections are spread evenly by length from the start to the end.
        const double percent = static_cast<double>(i / 2) / static_cast<double>(sections);
        const Vector3 onPath = path.EvaluatePosition(percent);
        EXPECT_TRUE(Near(centre, onPath + Vector3{0, height, 0}, 1e-3f)) << "section " << i / 2;
        EXPECT_NEAR(Vector3::Distance(left, right), width, 1e-3f) << "section " << i / 2;
        EXPECT_NEAR(Vector3::Dot((right - left).normalized(), path.EvaluateDirection(percent)), 0, 1e-3f);
        // For a path running along +z with right minus left along +x, the cross product is +y.
        // Swapped sides would give a negative y.
        EXPECT_GT(Vector3::Cross(path.EvaluateDirection(percent), right - left).y, 0)
            << "right lies to the right of the path's direction";
    }
    for (size_t t = 0; t < mesh.triangleCount(); ++t) {
        const Vector3 a = World(owner, mesh.vertices[mesh.indices[3 * t]]);
        const Vector3 b = World(owner, mesh.vertices[mesh.indices[3 * t + 1]]);
        const Vector3 c = World(owner, mesh.vertices[mesh.indices[3 * t + 2]]);
        EXPECT_GT(Vector3::Cross(b - a, c - a).y, 0) << "triangle " << t << " faces down";
    }
}

TEST(PathRibbon, FollowsTheMeanderingPathAtItsWidthAndHeight) {
    SceneTestContext ctx;
    Path& path = MakePath(ctx, MeanderPoints(40));
    PathRibbon& ribbon = AddRibbon(ctx, path.gameObject(), 3.2f, 0.05f);
    const MeshRenderer* renderer = path.gameObject().GetComponent<MeshRenderer>();
    ASSERT_NE(renderer, nullptr) << "the ribbon adds the renderer it draws through";
    ASSERT_EQ(renderer->customMesh(), ribbon.mesh());
    ExpectRibbonAlong(path.gameObject(), path, *ribbon.mesh(), 3.2f, 0.05f);
    // The pairs number at least the whole segment lengths that fit in the path, so a ribbon too
    // coarse for the bends fails here.
    EXPECT_GE(ribbon.mesh()->vertices.size() / 2, static_cast<size_t>(path.length() / ribbon.segmentLength));
    ASSERT_EQ(renderer->materialCount(), 1u);
    EXPECT_EQ(renderer->renderedMaterial(0)->GetColor("_BaseColor"), ribbon.color);
}

TEST(PathRibbon, BuiltInItsOwnSpaceSoItMovesWithTheLevel) {
    // A level clone is placed after it is built: the ribbon must still lie on the moved path.
    SceneTestContext ctx;
    GameObject& level = ctx.Make("Level");
    Path& path = MakePath(ctx, {{5, 0, -1}, {-5, 0, -1}, {-7.5f, 0, 1.5f}, {-7.5f, 0, 10}}, &level);
    // The kerb stands off the path's own origin, so vertices written in the path's space instead
    // of the kerb's would land in the wrong place.
    GameObject& kerb = ctx.Make("Kerb", &path.gameObject());
    kerb.transform().SetLocalPosition({1, 0, 2});
    PathRibbon& ribbon = AddRibbon(ctx, kerb, 4, 0.01f, &path);
    level.transform().SetPosition({3, 0, 50});
    level.transform().SetLocalEulerAngles({0, 90, 0});
    ExpectRibbonAlong(kerb, path, *ribbon.mesh(), 4, 0.01f);
}

TEST(PathRibbon, KeepsTheRenderersMaterialsAndDrawsNothingWithoutAPath) {
    SceneTestContext ctx;
    Material asphalt("Asphalt");
    asphalt.SetColor("_BaseColor", {0.2f, 0.2f, 0.2f, 1});
    ctx.engine.materials().Add("Asphalt", asphalt);
    Path& path = MakePath(ctx, {{0, 0, 0}, {0, 0, 10}});
    auto& renderer = static_cast<MeshRenderer&>(path.gameObject().Attach(std::make_unique<MeshRenderer>()));
    // The name is set before the ribbon wakes, so the ribbon meets a renderer that already has a
    // material and must neither replace it nor add a second renderer.
    renderer.materialNames = {"Asphalt"};
    AddRibbon(ctx, path.gameObject(), 2, 0);
    EXPECT_EQ(renderer.renderedMaterial(0)->name(), "Asphalt");
    EXPECT_EQ(path.gameObject().GetComponents<MeshRenderer>().size(), 1u);

    GameObject& lone = ctx.Make("Lone");
    PathRibbon& orphan = AddRibbon(ctx, lone, 2, 0);
    ASSERT_NE(orphan.mesh(), nullptr) << "an empty mesh, so the renderer draws no stray box";
    EXPECT_TRUE(orphan.mesh()->vertices.empty());
    EXPECT_EQ(lone.GetComponent<MeshRenderer>()->customMesh(), orphan.mesh());
}

}  // namespace
}  // namespace yf::test
