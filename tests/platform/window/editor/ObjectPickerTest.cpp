/*
 * Casts rays into one scene of overlapping objects and checks which object ObjectPicker returns,
 * from a table of rays, expected handles and reasons.
 */
#include <gtest/gtest.h>

#include "SceneTestContext.h"
#include "platform/path/Path.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/PathRibbon.h"
#include "platform/window/editor/ObjectPicker.h"

namespace yf::test {
namespace {

// Starts at height 30, above every active object in the scene.
Ray Down(float x, float z) { return {{x, 30, z}, {0, -1, 0}}; }

TEST(ObjectPicker, PicksTheNearestRendererTheRayPassesThrough) {
    SceneTestContext ctx;
    GameObject& ground = ctx.Make("Ground");
    ground.transform().SetPosition({0, -0.05f, 0});
    // The top face lies at y = 0 and the slab covers x from -10 to 10, so the ray at x = 40 misses
    // it.
    ground.AddComponent<MeshRenderer>().size = {20, 0.1f, 30};
    GameObject& tank = ctx.Make("Tank");
    tank.transform().SetPosition({3, 0, 3});
    tank.transform().SetLocalEulerAngles({0, 90, 0});
    GameObject& hull = ctx.Make("Hull", &tank);
    hull.transform().SetLocalPosition({0, 0.5f, 0});
    // The parent's quarter turn lays the 2.4 length along x: the hull covers x 1.8 to 4.2 and z
    // 2.4 to 3.6. A picker that ignored rotation would swap the results at (4.1, 3) and (3, 4.1).
    hull.AddComponent<MeshRenderer>().size = {1.2f, 0.6f, 2.4f};
    GameObject& road = ctx.Make("Road");
    road.AddComponent<Path>().SetPoints({{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}});
    road.AddComponent<PathRibbon>();
    GameObject& hidden = ctx.Make("Hidden");
    // Spans 50 units each way from the origin, so it would interfere with every ray if inactive
    // objects counted.
    hidden.AddComponent<MeshRenderer>().size = {100, 100, 100};
    hidden.SetActive(false);

    struct Case {
        Ray ray;
        ObjectHandle expected;
        const char* why;
    };
    const Case cases[] = {
        {Down(3, 3), hull.handle(), "the hull, above the ground"},
        {Down(4.1f, 3), hull.handle(), "turned 90 degrees, the hull is long along x"},
        {Down(3, 4.1f), ground.handle(), "and narrow along z"},
        {Down(0, -5), road.handle(), "on the road's band"},
        {Down(0, 0), ground.handle(), "inside the road's bounds but off its band"},
        {Down(40, 0), ObjectHandle{}, "nothing at all"},
        {{{3, 0.5f, -20}, {0, 0, 1}}, hull.handle(), "from the side"},
    };
    for (const Case& c : cases) EXPECT_EQ(ObjectPicker::Pick(ctx.scene(), c.ray), c.expected) << c.why;
}

}  // namespace
}  // namespace yf::test
