/*
 * Draws a small scene into a LineBatch and checks what comes out by colour, count and place, with
 * no window involved. The fixture builds colliders of each shape, a trigger, a path and an
 * inactive object, then steps one frame before the test body runs. Each test calls Draw and reads
 * the batch's separate lists: plain lines, lines on top and filled boxes.
 */
#include <gtest/gtest.h>

#include "SceneTestContext.h"
#include "platform/path/Path.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/MeshRenderer.h"
#include "platform/window/LineBatch.h"
#include "platform/window/editor/EditorDrawing.h"

namespace yf::test {
namespace {

// Adds each comparison as 0 or 1. Colours must match exactly, so a line in a slightly different
// shade is not counted.
size_t CountColored(const std::vector<LineBatch::Line>& lines, Color c) {
    size_t n = 0;
    for (const auto& l : lines) n += l.color == c;
    return n;
}

class EditorDrawingTest : public ::testing::Test {
protected:
    void SetUp() override {
        GameObject& wall = ctx.Make("Wall");
        wall.transform().SetPosition({6, 0.5f, 4});
        // Centred on z = 4 with a depth of 9, the wall runs from z = -0.5 to 8.5; the far end is
        // what the wireframe check looks for.
        wall.AddComponent<BoxCollider>().size = {0.5f, 1, 9};
        GameObject& trigger = ctx.Make("RoadTrigger");
        auto& t = trigger.AddComponent<BoxCollider>();
        t.isTrigger = true;
        t.size = {11, 2, 1};
        ctx.Make("Ball").AddComponent<SphereCollider>();
        ctx.Make("Soldier").AddComponent<CapsuleCollider>();
        path = &ctx.Make("Road").AddComponent<Path>();
        path->SetPoints({{5, 0, -1}, {-5, 0, -1}, {-7, 0, 5}});
        GameObject& off = ctx.Make("Hidden");
        // If inactive objects were drawn, this box would add 12 lines to the collider count.
        off.AddComponent<BoxCollider>();
        off.SetActive(false);
        ctx.StepFrames(1);
    }
    SceneTestContext ctx;
    Path* path = nullptr;
};

TEST_F(EditorDrawingTest, DrawsCollidersTriggersAndEveryComponentsDrawing) {
    EditorDrawing drawing;
    LineBatch batch;
    drawing.Draw(ctx.engine, {}, batch);
    // A box is 12 edges, a sphere three circles, a capsule two spheres and four sides; the
    // inactive object draws nothing.
    const size_t circles = 3 * 24;
    // 12 for the wall, 72 for the ball, 144 + 4 for the soldier: 232 lines.
    EXPECT_EQ(CountColored(batch.lines(), EditorDrawing::kColliderColor), 12 + circles + 2 * circles + 4);
    EXPECT_EQ(CountColored(batch.lines(), EditorDrawing::kTriggerColor), 12u);
    ASSERT_EQ(batch.boxes().size(), 1u) << "the trigger's volume is filled";
    EXPECT_LT(batch.boxes()[0].color.a, 0.5f);
    ASSERT_FALSE(batch.onTopLines().empty()) << "the road's path shows above the road";
    EXPECT_TRUE(Near(batch.onTopLines().front().from, path->EvaluatePosition(0), 1e-3f));
    EXPECT_TRUE(Near(batch.onTopLines().back().to, path->EvaluatePosition(1), 1e-3f));

    // The wall's wireframe stands where the wall is.
    float maxZ = -1e9f;
    // The wall is 0.5 thick, so its edges lie at x = 5.75 and 6.25, inside the 0.3 band, while the
    // ball and soldier near the origin stay out.
    for (const auto& l : batch.lines())
        if (l.color == EditorDrawing::kColliderColor && std::fabs(l.from.x - 6) < 0.3f) maxZ = std::max(maxZ, l.from.z);
    EXPECT_NEAR(maxZ, 4 + 4.5f, 1e-4f);
}

TEST_F(EditorDrawingTest, EachLayerCanBeSwitchedOffAndThePickedObjectIsOutlined) {
    EditorDrawing drawing;
    drawing.colliders = drawing.triggers = drawing.componentDrawing = false;
    GameObject& tank = ctx.Make("Tank");
    tank.AddComponent<MeshRenderer>().size = {1.6f, 1, 2.4f};
    ctx.Make("Turret", &tank).AddComponent<MeshRenderer>();
    LineBatch batch;
    // The empty handle means that nothing is picked.
    drawing.Draw(ctx.engine, {}, batch);
    EXPECT_TRUE(batch.empty());
    drawing.Draw(ctx.engine, tank.handle(), batch);
    EXPECT_EQ(CountColored(batch.onTopLines(), EditorDrawing::kPickedColor), 24u) << "the tank and its turret";
    EXPECT_TRUE(batch.lines().empty());
}

}  // namespace
}  // namespace yf::test
