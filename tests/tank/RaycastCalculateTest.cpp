#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "SceneTestContext.h"
#include "TankScene.h"
#include "platform/render/Gizmos.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "tank/AccelerationCalculator.h"
#include "tank/RaycastCalculate.h"

namespace yf::test {
namespace {

// A sensor at the origin: forward points at x = -1, 0, 1 looking along +z, backward points at the
// same places turned to look along -z.
class SensorTest : public ::testing::Test {
protected:
    void SetUp() override {
        GameObject& o = ctx.Make("Sensor");
        sensor = &o.AddComponent<RaycastCalculate>();
        for (int i = 0; i < 3; ++i) {
            const float x = static_cast<float>(i - 1);
            GameObject& f = ctx.Make("F" + std::to_string(i), &o);
            f.transform().SetLocalPosition({x, 0, 0});
            sensor->forwardRaycastTransforms.push_back(f.handle());
            GameObject& b = ctx.Make("B" + std::to_string(i), &o);
            b.transform().SetLocalPosition({x, 0, 0});
            b.transform().SetLocalRotation(Quaternion::Euler(0, 180, 0));
            sensor->backwardRaycastTransforms.push_back(b.handle());
        }
    }

    // A body whose box (on a child, as a tank's hull might be) has its near face at z = nearZ
    // (or its far face, for a box behind the sensor), `width` wide around x.
    GameObject& Obstacle(const std::string& name, float x, float nearZ, float width = 0.5f) {
        GameObject& body = ctx.Make(name);
        body.AddComponent<Rigidbody>().isKinematic = true;
        GameObject& hull = ctx.Make("Hull", &body);
        const float centreZ = nearZ >= 0 ? nearZ + 0.5f : nearZ - 0.5f;
        hull.transform().SetPosition({x, 0, centreZ});
        hull.AddComponent<BoxCollider>().size = {width, 1, 1};
        return body;
    }

    SceneTestContext ctx;
    RaycastCalculate* sensor = nullptr;
};

struct Box {
    float x, nearZ, width;
};
struct SensorCase {
    const char* what;
    std::vector<Box> boxes;
    std::vector<float> distances;
    float closest;
    // Index into `boxes` of the object the reference names; none keeps it empty.
    std::optional<size_t> met;
};

class SensorCases : public SensorTest, public ::testing::WithParamInterface<SensorCase> {};

TEST_P(SensorCases, MeasuresEachRayAndKeepsTheObjectOfTheLastHit) {
    const SensorCase& c = GetParam();
    std::vector<ObjectHandle> objects;
    for (size_t i = 0; i < c.boxes.size(); ++i)
        objects.push_back(Obstacle("O" + std::to_string(i), c.boxes[i].x, c.boxes[i].nearZ, c.boxes[i].width).handle());
    ctx.StepFrames(1);
    ASSERT_EQ(sensor->forwardDistance.size(), 3u);
    for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(sensor->forwardDistance[i], c.distances[i], 1e-4f) << c.what << " ray " << i;
    EXPECT_NEAR(sensor->closestForwardDistance, c.closest, 1e-4f) << c.what;
    EXPECT_EQ(sensor->forwardTank, c.met ? objects[*c.met] : ObjectHandle{}) << c.what;
    // Nothing behind.
    EXPECT_EQ(sensor->backwardDistance, (std::vector<float>{100, 100, 100})) << c.what;
    EXPECT_TRUE(sensor->backwardTank.IsEmpty()) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Rays, SensorCases,
    ::testing::Values(SensorCase{"nothing there", {}, {100, 100, 100}, 100, std::nullopt},
                      SensorCase{"one tank on the middle ray", {{0, 3.2f, 0.5f}}, {100, 3.2f, 100}, 3.2f, 0},
                      // The reference follows the highest index that hit, not the nearest hit.
                      SensorCase{"A on ray 0, B on ray 2", {{-1, 2, 0.5f}, {1, 5, 0.5f}}, {2, 100, 5}, 2, 1},
                      SensorCase{"a wall far off", {{0, 150, 10}}, {150, 150, 150}, 150, 0},
                      // Misses count in the minimum: the miss marker wins over a farther hit.
                      SensorCase{"a miss and a farther hit", {{1, 120, 0.5f}}, {100, 100, 120}, 100, 0}));

TEST_F(SensorTest, BackwardRaysRunAlongTheirOwnPointsForward) {
    GameObject& behind = Obstacle("Behind", 0, -2.5f);
    ctx.StepFrames(1);
    EXPECT_NEAR(sensor->closestBackwardDistance, 2.5f, 1e-4f);
    EXPECT_EQ(sensor->backwardTank, behind.handle());
    EXPECT_FLOAT_EQ(sensor->closestForwardDistance, 100);
}

TEST_F(SensorTest, AReferenceStaysWhenItsObjectLeavesEveryRay) {
    EXPECT_EQ(sensor->closestForwardDistance, 0) << "nothing measured before the first frame";
    GameObject& tank = Obstacle("Tank", 0, 3);
    ctx.StepFrames(1);
    ASSERT_EQ(sensor->forwardTank, tank.handle());
    tank.transform().SetPosition({20, 0, 0});
    ctx.StepFrames(2);
    EXPECT_FLOAT_EQ(sensor->closestForwardDistance, 100);
    EXPECT_EQ(sensor->forwardTank, tank.handle());
}

// The rays start where the points are now: after the sensor's object moves or turns (the points'
// parent), and after a point is swapped for another.
TEST_F(SensorTest, RaysFollowTheirPoints) {
    Obstacle("Ahead", 0, 6, 3);
    ctx.StepFrames(1);
    ASSERT_NEAR(sensor->closestForwardDistance, 6, 1e-4f);
    GameObject& body = sensor->gameObject();
    body.transform().SetPosition({0, 0, 2});
    ctx.StepFrames(1);
    EXPECT_NEAR(sensor->closestForwardDistance, 4, 1e-4f) << "moved";
    body.transform().SetRotation(Quaternion::Euler(0, 180, 0));
    ctx.StepFrames(1);
    EXPECT_NEAR(sensor->closestBackwardDistance, 4, 1e-4f) << "turned: the backward rays face the box";
    EXPECT_FLOAT_EQ(sensor->closestForwardDistance, 100);
    GameObject& aside = ctx.Make("Aside");
    aside.transform().SetPosition({0, 0, 5});
    sensor->forwardRaycastTransforms[1] = aside.handle();
    ctx.StepFrames(1);
    EXPECT_NEAR(sensor->forwardDistance[1], 1, 1e-4f) << "another point";
}

// A standing sensor's rays keep their answers, but the object a hit names is its collider's body's
// as the scene now stands, and the distances are written again each frame.
TEST_F(SensorTest, AStandingSensorNamesTheBodyItsHitComesToBelongTo) {
    GameObject& holder = ctx.Make("Holder");
    GameObject& crate = ctx.Make("Crate", &holder);
    crate.transform().SetPosition({0, 0, 3.5f});
    crate.AddComponent<BoxCollider>();
    ctx.StepFrames(3);
    ASSERT_EQ(sensor->forwardTank, crate.handle());
    holder.AddComponent<Rigidbody>().isKinematic = true;
    ctx.StepFrames(1);
    EXPECT_EQ(sensor->forwardTank, holder.handle()) << "the holder became its body";
    GameObject& body = ctx.Make("Body");
    body.AddComponent<Rigidbody>().isKinematic = true;
    holder.transform().SetParent(&body.transform());
    ctx.StepFrames(2);
    EXPECT_EQ(sensor->forwardTank, holder.handle()) << "the nearest body names it";
    sensor->forwardDistance[1] = -1;
    sensor->forwardTank = {};
    ctx.StepFrames(1);
    EXPECT_NEAR(sensor->forwardDistance[1], 3, 1e-4f);
    EXPECT_EQ(sensor->forwardTank, holder.handle());
}

// Points that trade places, each with the pose version the other's ray was read at.
TEST_F(SensorTest, PointsThatTradePlacesTradeTheirRays) {
    Obstacle("Right", 1, 4);
    ctx.StepFrames(2);
    ASSERT_NEAR(sensor->forwardDistance[2], 4, 1e-4f);
    ASSERT_EQ(sensor->forwardDistance[0], 100);
    std::swap(sensor->forwardRaycastTransforms[0], sensor->forwardRaycastTransforms[2]);
    ctx.StepFrames(1);
    EXPECT_NEAR(sensor->forwardDistance[0], 4, 1e-4f);
    EXPECT_EQ(sensor->forwardDistance[2], 100);
}

TEST_F(SensorTest, DrawsEachRayRedForTheMissMarkerAndGreenForAHit) {
    Obstacle("AtHundred", -1, 100);
    Obstacle("Near", 1, 4);
    Obstacle("Behind", 0, -3);
    ctx.StepFrames(1);
    ASSERT_EQ(sensor->forwardDistance[0], 100) << "a hit at exactly 100 reads as the marker";
    ctx.engine.DrawGizmos();
    const auto& lines = ctx.engine.gizmos().lines();
    ASSERT_EQ(lines.size(), 6u);
    struct Expected {
        Vector3 from, to;
        Color color;
    };
    // Forward ray i, then backward ray i.
    const Expected expected[] = {
        {{-1, 0, 0}, {-1, 0, 100}, Color::red()}, {{-1, 0, 0}, {-1, 0, -100}, Color::red()},
        {{0, 0, 0}, {0, 0, 100}, Color::red()},   {{0, 0, 0}, {0, 0, -3}, Color::green()},
        {{1, 0, 0}, {1, 0, 4}, Color::green()},   {{1, 0, 0}, {1, 0, -100}, Color::red()},
    };
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_LT((lines[i].from - expected[i].from).magnitude(), 1e-4f) << i;
        EXPECT_LT((lines[i].to - expected[i].to).magnitude(), 1e-3f) << i;
        EXPECT_EQ(lines[i].color, expected[i].color) << i;
    }
}

// Whether a tank's sensor follows a wall that moves: a tank on the road, or any tank once the run
// takes no more input, no longer measures (no game code reads it), unless an editor view may show
// it or the tank on the road was started again. In a run whose next frame brings no press and
// release together, only the tank the pointer is held on measures.
enum class Held { NOWHERE, ON_IT, ON_ANOTHER };
struct ReadCase {
    const char* what;
    bool onRoad;
    bool editorView;
    bool restarted;
    bool inputEnded;
    bool measures;
    bool together = true;
    Held held = Held::NOWHERE;
};

class SensorReaders : public TankScene, public ::testing::WithParamInterface<ReadCase> {};
using SensorReadersScene = TankScene;

TEST_P(SensorReaders, MeasuresWhileAnythingMayReadIt) {
    const ReadCase c = GetParam();
    TankController& tank = Tank("T", {0, 0, -10});
    TankController* other = c.held == Held::ON_ANOTHER ? &Tank("U", {10, 0, -10}) : nullptr;
    GameObject& wall = Wall({0, 0.5f, 0}, {4, 1, 1});
    Begin();
    const RaycastCalculate& sensor = *tank.gameObject().GetComponent<RaycastCalculate>();
    // From the front points at z = -8.4 to the wall's face at z = -0.5.
    ASSERT_NEAR(sensor.closestForwardDistance, 7.9f, 1e-4f);
    tank.inRoad = c.onRoad;
    ctx.engine.runState().editorView = c.editorView;
    ctx.engine.runState().inputEnded = c.inputEnded;
    ctx.engine.runState().pressAndReleaseTogether = c.together;
    if (c.restarted) tank.Start();
    if (c.held != Held::NOWHERE) Press(other ? *other : tank);
    wall.transform().SetPosition({0, 0.5f, 5});
    ctx.StepFrames(1);
    EXPECT_NEAR(sensor.closestForwardDistance, c.measures ? 12.9f : 7.9f, 1e-4f) << c.what;
    EXPECT_EQ(sensor.MayBeRead(), c.measures) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Tanks, SensorReaders,
                         ::testing::Values(ReadCase{"in the yard", false, false, false, false, true},
                                           ReadCase{"on the road", true, false, false, false, false},
                                           ReadCase{"on the road, an editor view attached", true, true, false, false, true},
                                           ReadCase{"on the road, started again", true, false, true, false, true},
                                           ReadCase{"in the yard, no more input", false, false, false, true, false},
                                           ReadCase{"no more input, an editor view attached", false, true, false, true, true},
                                           ReadCase{"no press and release together", false, false, false, false, false, false},
                                           ReadCase{"no pair, the pointer held on it", false, false, false, false, true, false,
                                                    Held::ON_IT},
                                           ReadCase{"no pair, the pointer held on another", false, false, false, false, false,
                                                    false, Held::ON_ANOTHER},
                                           ReadCase{"no pair, an editor view attached", false, true, false, false, true, false}));

// A driving tank's sensor may leave frames out, but whenever a swipe could read it (the drive is
// over) it holds what a sensor measuring every frame holds: one on a child of the tank, with the
// same points and no controller of its own, measures every frame.
TEST_F(SensorReadersScene, ADrivingTanksSensorHoldsTheMeasureBeforeASwipeCanReadIt) {
    TankController& tank = Tank("T", {0, 0, 0});
    Wall({0, 0.5f, 9}, {4, 1, 1});
    GameObject& behind = Wall({0, 0.5f, -6}, {4, 1, 1});
    const RaycastCalculate& sensor = *tank.gameObject().GetComponent<RaycastCalculate>();
    auto& every = ctx.Make("EveryFrame", &tank.gameObject()).AddComponent<RaycastCalculate>();
    every.forwardRaycastTransforms = sensor.forwardRaycastTransforms;
    every.backwardRaycastTransforms = sensor.backwardRaycastTransforms;
    Begin();
    Swipe(tank, 0, 0.2f);
    ASSERT_TRUE(tank.inMoveLock);
    int frames = 0, readable = 0;
    for (; frames < 240 && readable < 3; ++frames) {
        if (frames == 10) behind.transform().SetPosition({0, 0.5f, -9});
        ctx.StepFrames(1);
        if (tank.inMoveLock) continue;
        ++readable;
        EXPECT_EQ(sensor.forwardDistance, every.forwardDistance) << "frame " << frames;
        EXPECT_EQ(sensor.backwardDistance, every.backwardDistance) << "frame " << frames;
        EXPECT_EQ(sensor.backwardTank, every.backwardTank) << "frame " << frames;
    }
    EXPECT_EQ(readable, 3) << "the drive ended";
    EXPECT_GT(frames, 20) << "the drive took some frames";
}

// A collider made in a frame is seen as it stood at the frame's first query after it was made;
// a sensor that leaves its casts out still takes it in there, so a later query sees the same.
using SensorWorld = TankScene;

TEST_F(SensorWorld, ASensorThatDoesNotMeasureStillTakesInNewColliders) {
    TankController& tank = Tank("T", {0, 0, -10});
    Begin();
    RaycastCalculate& sensor = *tank.gameObject().GetComponent<RaycastCalculate>();
    for (bool onRoad : {false, true}) {
        tank.inRoad = onRoad;
        const float x = onRoad ? 40.0f : 20.0f;
        GameObject& crate = Wall({x, 0.5f, 0}, {1, 1, 1});
        sensor.Update();
        crate.transform().SetPosition({x, 0.5f, 10});
        RaycastHit hit;
        ASSERT_TRUE(ctx.engine.physics().Raycast({x, 0.5f, -10}, Vector3::forward(), hit)) << onRoad;
        EXPECT_NEAR(hit.distance, 9.5f, 1e-4f) << "on the road: " << onRoad;
        ctx.StepFrames(1);
    }
}

TEST(AccelerationCalculator, SamplesTheStepTimesTheFrameDuration) {
    // Quarter-second frames keep the arithmetic exact.
    SceneTestContext ctx(0.25f);
    GameObject& o = ctx.Make("Mover");
    auto& acc = o.AddComponent<AccelerationCalculator>();
    ctx.StepFrames(3);
    EXPECT_EQ(acc.distancemoved, Vector3::zero());
    EXPECT_EQ(acc.acceleration, Vector3::zero());

    const Vector3 step{0.5f, 0, -2};
    const Vector3 expected = step * 0.25f;
    for (int i = 0; i < 3; ++i) {
        o.transform().SetPosition(o.transform().position() + step);
        ctx.StepFrames(1);
        EXPECT_EQ(acc.distancemoved, expected) << i;
        EXPECT_EQ(acc.acceleration, i == 0 ? expected : Vector3::zero()) << i;
        EXPECT_EQ(acc.lastdistancemoved, expected) << i;
        EXPECT_EQ(acc.last, o.transform().position()) << i;
    }
}

}  // namespace
}  // namespace yf::test
