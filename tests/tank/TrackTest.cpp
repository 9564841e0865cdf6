#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "SceneTestContext.h"
#include "TankScene.h"
#include "platform/input/InputSystem.h"
#include "platform/math/Mathf.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "tank/Belt.h"
#include "tank/TankTrackMovement.h"
#include "tank/TrackBelt.h"

namespace yf::test {
namespace {

// A tank body with a hull renderer whose second material is the shared track asset, and four
// segments a side along z, plus a shadow that carries a side's name.
class TrackTest : public ::testing::Test {
protected:
    void SetUp() override {
        track = std::make_shared<Material>("Track");
        track->SetTexture("_BaseMap", "track");
        hullPaint = std::make_shared<Material>("Paint");
    }

    GameObject& Tank(const std::string& name, float speed = 2) {
        GameObject& o = ctx.Make(name);
        auto& renderer = o.AddComponent<MeshRenderer>();
        renderer.SetSharedMaterials({hullPaint, track});
        SetFloat(o.AddComponent<TankTrackMovement>(), "speed", speed);
        SetFloat(o.AddComponent<TrackBelt>(), "speed", speed);
        for (const char* side : {"L", "R"}) {
            GameObject& holder = ctx.Make(std::string("Tracks") + side, &o);
            for (int i = 0; i < 4; ++i) {
                GameObject& s = ctx.Make(std::string("Track_") + side + "_" + std::to_string(i), &holder);
                s.transform().SetLocalPosition({side[0] == 'L' ? -1.0f : 1.0f, 0, static_cast<float>(i)});
                s.transform().SetLocalRotation(Quaternion::Euler(static_cast<float>(i) * 10, 0, 0));
            }
        }
        ctx.Make("Shadow_L_0", &o).transform().SetLocalPosition({-1, -1, 0});
        return o;
    }

    static float Offset(GameObject& tank) {
        return tank.GetComponent<MeshRenderer>()->material(1)->GetTextureOffset("_BaseMap").x;
    }
    static std::vector<Vector3> Poses(const GameObject& tank) {
        std::vector<Vector3> out;
        const TrackBelt& belt = *tank.GetComponent<TrackBelt>();
        for (const auto* side : {&belt.leftTrackBelts, &belt.rightTrackBelts})
            for (const Belt& b : *side) out.push_back(b.beltTransform.Get()->transform().localPosition());
        return out;
    }

    SceneTestContext ctx;
    std::shared_ptr<Material> track, hullPaint;
};

TEST_F(TrackTest, FindsTheSegmentsOfEachSideInHierarchyOrderAndSkipsShadows) {
    GameObject& tank = Tank("Tank");
    ctx.Make("Track_L_hidden", &tank).SetActive(false);
    ctx.StepFrames(1);
    const TrackBelt& belt = *tank.GetComponent<TrackBelt>();
    ASSERT_EQ(belt.leftTrackBelts.size(), 4u);
    ASSERT_EQ(belt.rightTrackBelts.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        const Belt& b = belt.leftTrackBelts[i];
        EXPECT_EQ(b.beltTransform.Get()->name(), "Track_L_" + std::to_string(i));
        EXPECT_EQ(b.originalLocalPos, (Vector3{-1, 0, static_cast<float>(i)}));
        // Each links to the next of its side, the last back to the first.
        EXPECT_EQ(b.nextLocalPos, (Vector3{-1, 0, static_cast<float>((i + 1) % 4)}));
        EXPECT_EQ(b.nextLocalRot, Quaternion::Euler(static_cast<float>((i + 1) % 4) * 10, 0, 0));
        EXPECT_EQ(b.value, 0);
    }
}

TEST_F(TrackTest, AStillTankKeepsItsOffsetAndPoses) {
    GameObject& tank = Tank("Tank");
    ctx.StepFrames(1);
    const std::vector<Vector3> poses = Poses(tank);
    ctx.StepFrames(10);
    EXPECT_EQ(tank.GetComponent<TankTrackMovement>()->tankSpeed, 0);
    EXPECT_EQ(Offset(tank), 0);
    EXPECT_EQ(Poses(tank), poses);
}

TEST_F(TrackTest, DrivingBackwardRunsTheTracksExactlyAsForward) {
    GameObject& forward = Tank("Forward");
    GameObject& backward = Tank("Backward");
    ctx.StepFrames(1);
    const std::vector<Vector3> rest = Poses(forward);
    for (int i = 0; i < 30; ++i) {
        forward.transform().SetPosition(forward.transform().position() + Vector3{0, 0, 0.05f});
        backward.transform().SetPosition(backward.transform().position() - Vector3{0, 0, 0.05f});
        ctx.StepFrames(1);
    }
    EXPECT_GT(Offset(forward), 0);
    EXPECT_EQ(Offset(forward), Offset(backward));
    EXPECT_NE(Poses(forward), rest);
    EXPECT_EQ(Poses(forward), Poses(backward));
    // Each tank's own instance: the shared asset and the other tanks' tracks are untouched.
    EXPECT_EQ(track->GetTextureOffset("_BaseMap"), (Vector2{0, 0}));
    EXPECT_EQ(forward.GetComponent<MeshRenderer>()->material(0)->GetTextureOffset("_BaseMap"), (Vector2{0, 0}));
}

// The scroll keeps the track slot's address between frames: a material replaced in place (same
// address, new slots) or swapped for new assets must still get the offset, in its own slot.
TEST_F(TrackTest, TheOffsetFollowsTheTrackMaterialWhenItIsReplaced) {
    GameObject& tank = Tank("Tank");
    auto& renderer = *tank.GetComponent<MeshRenderer>();
    const auto drive = [&] {
        tank.transform().SetPosition(tank.transform().position() + Vector3{0, 0, 0.05f});
        ctx.StepFrames(1);
    };
    ctx.StepFrames(1);
    drive();
    const struct {
        const char* what;
        std::function<void()> replace;
    } cases[] = {
        {"assigned over", [&] { *renderer.material(1) = *track; }},
        {"new shared assets", [&] { renderer.SetSharedMaterials({hullPaint, track}); }},
        {"a slot added first", [&] {
             Material fresh("Fresh");
             fresh.SetTexture("_DetailMap", "x");
             fresh.SetTexture("_BaseMap", "track");
             *renderer.material(1) = fresh;
         }},
    };
    for (const auto& c : cases) {
        c.replace();
        EXPECT_EQ(Offset(tank), 0) << c.what;
        drive();
        EXPECT_GT(Offset(tank), 0) << c.what;
        EXPECT_EQ(Offset(tank), tank.GetComponent<TankTrackMovement>()->currentOffset) << c.what;
    }
    EXPECT_EQ(track->GetTextureOffset("_BaseMap"), (Vector2{0, 0}));
}

TEST_F(TrackTest, ACreepBelowTheToleranceAddsUpUntilItShows) {
    GameObject& tank = Tank("Tank");
    ctx.StepFrames(1);
    auto& movement = *tank.GetComponent<TankTrackMovement>();
    const Vector3 start = tank.transform().position();
    int still = 0;
    for (int i = 1; i <= 10 && movement.tankSpeed == 0; ++i) {
        tank.transform().SetPosition(start + Vector3{0, 0, 4e-6f * static_cast<float>(i)});
        ctx.StepFrames(1);
        if (movement.tankSpeed == 0) ++still;
    }
    // 4e-6 a frame: the third frame passes 1e-5 and reports all three.
    EXPECT_EQ(still, 2);
    EXPECT_NEAR(movement.tankSpeed, 1.2e-5f, 1e-9f);
    EXPECT_EQ(movement.lastPos, tank.transform().position());
}

TEST(Belt, WrapsOnlyAboveOneAndOnlyOnceAStep) {
    const float dt = 0.5f;
    SceneTestContext ctx(dt);
    GameObject& segment = ctx.Make("Track_L_0");
    Belt b(segment.handle(), {0, 0, 0}, Quaternion::identity(), {0, 0, 2}, Quaternion::Euler(40, 0, 0));

    b.value = 0.5f;
    b.Move(1, dt);  // + 0.5: exactly 1 rests on the next pose
    EXPECT_EQ(b.value, 1);
    EXPECT_EQ(segment.transform().localPosition(), (Vector3{0, 0, 2}));

    b.value = 0.5f;
    b.Move(3.4f, dt);  // + 1.7: 2.2 wraps once to 1.2, drawn at the next pose
    EXPECT_NEAR(b.value, 1.2f, 1e-6f);
    EXPECT_EQ(segment.transform().localPosition(), (Vector3{0, 0, 2}));
    EXPECT_LT(Quaternion::Angle(segment.transform().localRotation(), b.nextLocalRot), 1e-3f);
    b.Move(0, dt);  // the next step takes the extra unit off
    EXPECT_NEAR(b.value, 0.2f, 1e-6f);
    EXPECT_TRUE(Near(segment.transform().localPosition(), {0, 0, 0.4f}));

    b.value = 0.1f;
    b.Move(-0.4f, dt);  // - 0.2 wraps below 0
    EXPECT_NEAR(b.value, 0.9f, 1e-6f);
}

TEST_F(TrackTest, AStillTankStillFinishesABeltThatAZeroStepWouldChange) {
    // A still tank skips its belts only while a zero step would leave each as it is: a value
    // above 1 still takes its wrap and a negative zero still becomes a plain zero. A side that has
    // stood for frames is told by its first belt, so a belt written from outside, however it was
    // reached, must still be seen.
    const struct {
        float set, after;
    } values[] = {{1.5f, 0.5f}, {-0.0f, 0.0f}};
    const char* const ways[] = {"reached when written", "kept from before the tank stood", "list set anew"};
    for (const auto& c : values) {
        for (const char* way : ways) {
            SCOPED_TRACE(std::string(way) + " " + std::to_string(c.set));
            GameObject& tank = Tank("Tank");
            TrackBelt& belt = *tank.GetComponent<TrackBelt>();
            const TrackBelt& reader = belt;
            ctx.StepFrames(1);
            Belt* kept = way == ways[1] ? &belt.leftTrackBelts[1] : nullptr;
            ctx.StepFrames(3);
            if (way == ways[0]) belt.leftTrackBelts[1].value = c.set;
            if (kept) kept->value = c.set;
            if (way == ways[2]) {
                BeltList edited = reader.leftTrackBelts;
                edited[1].value = c.set;
                belt.leftTrackBelts = edited;
            }
            ctx.StepFrames(1);
            const Belt& b = reader.leftTrackBelts[1];
            EXPECT_EQ(std::bit_cast<uint32_t>(b.value), std::bit_cast<uint32_t>(c.after));
            const Vector3 expected = b.originalLocalPos + (b.nextLocalPos - b.originalLocalPos) * c.after;
            EXPECT_EQ(b.beltTransform.Get()->transform().localPosition(), expected);
            ctx.scene().Destroy(tank);
            ctx.StepFrames(1);
        }
    }
}

TEST_F(TrackTest, ABeltOutOfStepWithItsSideTakesItsOwnStep) {
    // The side's first belt or a later one set apart by hand: every belt still gets its own step
    // and the pose of its own value.
    for (const size_t apart : {size_t{0}, size_t{2}}) {
        SCOPED_TRACE(apart);
        GameObject& tank = Tank("Tank");
        ctx.StepFrames(2);
        TrackBelt& belt = *tank.GetComponent<TrackBelt>();
        belt.leftTrackBelts[apart].value = 0.95f;
        std::vector<float> before;
        for (const Belt& b : belt.leftTrackBelts) before.push_back(b.value);
        tank.transform().SetPosition(tank.transform().position() + Vector3{0, 0, 0.05f});
        ctx.StepFrames(1);
        const float dt = tank.scene().time().deltaTime;
        for (size_t i = 0; i < before.size(); ++i) {
            const Belt& b = belt.leftTrackBelts[i];
            const float v = Belt::Stepped(before[i], 2 * belt.tankSpeed, dt);
            EXPECT_EQ(std::bit_cast<uint32_t>(b.value), std::bit_cast<uint32_t>(v)) << i;
            const Vector3 expected = b.originalLocalPos + (b.nextLocalPos - b.originalLocalPos) * Mathf::Clamp01(v);
            EXPECT_EQ(b.beltTransform.Get()->transform().localPosition(), expected) << i;
        }
        EXPECT_NE(belt.leftTrackBelts[apart].value, belt.leftTrackBelts[apart == 0 ? 1 : 0].value);
        ctx.scene().Destroy(tank);
        ctx.StepFrames(1);
    }
}

// The belt takes the differences between its poses once; the pose it gives must be the plain lerps'
// to the bit, a next rotation on the far side (flipped) and signed zeros included.
TEST(Belt, PosesAreThePlainLerpsToTheBit) {
    SceneTestContext ctx(0.25f);
    GameObject& segment = ctx.Make("Track_L_0");
    const Quaternion tilted = Quaternion::Euler(10, 20, 30);
    const struct {
        const char* what;
        Vector3 fromPos, toPos;
        Quaternion fromRot, toRot;
    } cases[] = {
        {"near side", {1, -2, 0.5f}, {1.3f, -2, 0.75f}, tilted, Quaternion::Euler(25, 20, 30)},
        {"far side", {0, 0, 0}, {0, 0.1f, 1}, tilted, {-tilted.x, -tilted.y, -tilted.z, -tilted.w}},
        {"signed zeros", {-0.0f, 0, -0.0f}, {-0.0f, 1, 0}, {-0.0f, 0, -0.0f, 1}, Quaternion::Euler(0, 90, 0)},
    };
    const auto bits = [](Vector3 v) {
        return std::array{std::bit_cast<uint32_t>(v.x), std::bit_cast<uint32_t>(v.y), std::bit_cast<uint32_t>(v.z)};
    };
    const auto qbits = [](Quaternion q) {
        return std::array{std::bit_cast<uint32_t>(q.x), std::bit_cast<uint32_t>(q.y), std::bit_cast<uint32_t>(q.z),
                          std::bit_cast<uint32_t>(q.w)};
    };
    for (const auto& c : cases) {
        Belt b(segment.handle(), c.fromPos, c.fromRot, c.toPos, c.toRot);
        for (float speed : {0.4f, 1.3f, 2.0f}) {
            b.Move(speed, 0.25f);
            const float t = std::clamp(b.value, 0.0f, 1.0f);
            const Transform& tr = segment.transform();
            SCOPED_TRACE(std::string(c.what) + " at " + std::to_string(b.value));
            EXPECT_EQ(bits(tr.localPosition()), bits(c.fromPos + (c.toPos - c.fromPos) * t));
            EXPECT_EQ(qbits(tr.localRotation()), qbits(Quaternion::Lerp(c.fromRot, c.toRot, b.value)));
        }
    }
}

// A side moving in step is posed four belts at a time: every segment must still get the plain
// lerps' pose to the bit, for a side that is not a whole number of blocks, a next rotation on
// the far side and a rotation of no length (normalised to identity).
TEST_F(TrackTest, ASideMovingInStepGetsEachBeltsOwnPoseToTheBit) {
    GameObject& tank = ctx.Make("Tank");
    SetFloat(tank.AddComponent<TrackBelt>(), "speed", 3);
    GameObject& holder = ctx.Make("TracksL", &tank);
    const Quaternion tilted = Quaternion::Euler(10, 20, 30);
    const Quaternion rotations[] = {tilted, Quaternion::Euler(25, 20, 30), {-tilted.x, -tilted.y, -tilted.z, -tilted.w},
                                    {0, 0, 0, 0}, {0, 0, 0, 0}, Quaternion::Euler(0, 90, 0)};
    for (size_t i = 0; i < std::size(rotations); ++i) {
        GameObject& s = ctx.Make("Track_L_" + std::to_string(i), &holder);
        s.transform().SetLocalPosition({-1, 0.25f * static_cast<float>(i * i), -0.0f + static_cast<float>(i)});
        s.transform().SetLocalRotation(rotations[i]);
    }
    ctx.StepFrames(1);
    const TrackBelt& belt = *tank.GetComponent<TrackBelt>();
    ASSERT_EQ(belt.leftTrackBelts.size(), std::size(rotations));
    const auto bits = [](const float* f, size_t n) {
        std::vector<uint32_t> out;
        for (size_t i = 0; i < n; ++i) out.push_back(std::bit_cast<uint32_t>(f[i]));
        return out;
    };
    for (int frame = 0; frame < 40; ++frame) {
        tank.transform().SetPosition(tank.transform().position() + Vector3{0, 0, 0.07f});
        ctx.StepFrames(1);
        for (const Belt& b : belt.leftTrackBelts) {
            SCOPED_TRACE(b.beltTransform.Get()->name() + " at " + std::to_string(b.value));
            const Transform& tr = b.beltTransform.Get()->transform();
            const Vector3 p =
                b.originalLocalPos + (b.nextLocalPos - b.originalLocalPos) * std::clamp(b.value, 0.0f, 1.0f);
            const Quaternion q = Quaternion::Lerp(b.originalLocalRot, b.nextLocalRot, b.value);
            const Vector3 gotP = tr.localPosition();
            const Quaternion gotQ = tr.localRotation();
            ASSERT_EQ(bits(&gotP.x, 3), bits(&p.x, 3));
            ASSERT_EQ(bits(&gotQ.x, 4), bits(&q.x, 4));
        }
    }
    EXPECT_EQ(belt.leftTrackBelts[3].beltTransform.Get()->transform().localRotation(), Quaternion::identity());
}

// The lanes keep each segment as resolved; a segment that goes must not be posed through what
// was kept, nor whatever object is made in its place.
TEST_F(TrackTest, ASegmentThatGoesIsNoLongerPosedNorWhatTakesItsPlace) {
    GameObject& tank = Tank("Tank");
    const auto drive = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            tank.transform().SetPosition(tank.transform().position() + Vector3{0, 0, 0.05f});
            ctx.StepFrames(1);
        }
    };
    ctx.StepFrames(1);
    drive(3);
    const TrackBelt& belt = *tank.GetComponent<TrackBelt>();
    ctx.scene().Destroy(*belt.leftTrackBelts[1].beltTransform.Get());
    ctx.StepFrames(1);
    EXPECT_EQ(belt.leftTrackBelts[1].beltTransform.Get(), nullptr);
    // Freed memory of the size of an object is what the next object most likely gets.
    std::vector<GameObject*> made;
    for (int i = 0; i < 4; ++i) {
        made.push_back(&ctx.Make("Other_" + std::to_string(i)));
        made.back()->transform().SetLocalPosition({7, 7, 7});
    }
    const float before = belt.leftTrackBelts[0].value;
    drive(5);
    EXPECT_NE(belt.leftTrackBelts[0].value, before) << "the side still runs";
    for (GameObject* o : made) EXPECT_EQ(o->transform().localPosition(), (Vector3{7, 7, 7})) << o->name();
    for (size_t i : {size_t{0}, size_t{2}, size_t{3}}) {
        const Belt& b = belt.leftTrackBelts[i];
        const Vector3 expected = b.originalLocalPos + (b.nextLocalPos - b.originalLocalPos) * Mathf::Clamp01(b.value);
        EXPECT_EQ(b.beltTransform.Get()->transform().localPosition(), expected) << i;
    }
}

TEST_F(TrackTest, TheComponentsOwnObjectJoinsAndASingleSegmentStandsStill) {
    GameObject& root = ctx.Make("Hull_R_root");
    auto& belt = root.AddComponent<TrackBelt>();
    SetFloat(belt, "speed", 5);
    GameObject& left = ctx.Make("Track_L_only", &root);
    left.transform().SetLocalPosition({-1, 0, 0});
    ctx.StepFrames(1);
    ASSERT_EQ(belt.leftTrackBelts.size(), 1u);
    ASSERT_EQ(belt.rightTrackBelts.size(), 1u);
    EXPECT_EQ(belt.rightTrackBelts[0].beltTransform, root.handle());

    for (int i = 0; i < 20; ++i) {
        root.transform().SetPosition(root.transform().position() + Vector3{0, 0, 0.1f});
        ctx.StepFrames(1);
    }
    EXPECT_GT(belt.leftTrackBelts[0].value, 0) << "it runs";
    EXPECT_EQ(left.transform().localPosition(), (Vector3{-1, 0, 0})) << "linked to itself: no motion";
}

TEST_F(TrackTest, HoldingRorLRunsThatSideByHand) {
    GameObject& tank = Tank("Tank", 2);
    ctx.StepFrames(1);
    const TrackBelt& belt = *tank.GetComponent<TrackBelt>();
    InputSystem& input = ctx.engine.input();
    input.SetKey(Key::R, true);
    ctx.StepFrames(24);
    input.SetKey(Key::R, false);
    ctx.StepFrames(5);
    // 2 units of progress a second for the 24 frames R was seen held, on the right side only.
    EXPECT_NEAR(belt.rightTrackBelts[0].value, 2.0f * 24 / 240, 1e-5f);
    EXPECT_EQ(belt.leftTrackBelts[0].value, 0);
    EXPECT_NE(belt.rightTrackBelts[0].beltTransform.Get()->transform().localPosition(), (Vector3{1, 0, 0}));

    input.SetKey(Key::L, true);
    ctx.StepFrames(12);
    EXPECT_NEAR(belt.leftTrackBelts[3].value, 2.0f * 12 / 240, 1e-5f);
}

}  // namespace
}  // namespace yf::test
