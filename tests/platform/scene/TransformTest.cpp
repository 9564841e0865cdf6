#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

#include "SceneTestContext.h"

namespace yf::test {
namespace {

// The world values by a walk up the chain from the local values, by the arithmetic the cache keeps.
Quaternion WalkedRotation(const Transform& t) {
    return t.parent() ? WalkedRotation(*t.parent()) * t.localRotation() : t.localRotation();
}
Vector3 WalkedScale(const Transform& t) {
    return t.parent() ? Vector3::Scale(WalkedScale(*t.parent()), t.localScale()) : t.localScale();
}
Vector3 WalkedPosition(const Transform& t) {
    const Transform* p = t.parent();
    if (!p) return t.localPosition();
    return WalkedPosition(*p) + WalkedRotation(*p) * Vector3::Scale(WalkedScale(*p), t.localPosition());
}

bool SameBits(Vector3 a, Vector3 b) {
    return std::bit_cast<uint32_t>(a.x) == std::bit_cast<uint32_t>(b.x) &&
           std::bit_cast<uint32_t>(a.y) == std::bit_cast<uint32_t>(b.y) &&
           std::bit_cast<uint32_t>(a.z) == std::bit_cast<uint32_t>(b.z);
}

// Marking skips the parts under an object none of whose children was read since it last went
// stale. Reads and moves are interleaved over a tree with read and unread branches: every read
// gives the walked pose, and an object's pose version moves whenever something on its chain moved
// after its last read.
TEST(Transform, MovesReachEveryReadPartThroughUnreadBranches) {
    SceneTestContext ctx;
    GameObject& root = ctx.Make("Root");
    GameObject& body = ctx.Make("Body", &root);
    GameObject& hull = ctx.Make("Hull", &body);
    GameObject& sensors = ctx.Make("Sensors", &root);
    GameObject& front = ctx.Make("Front", &sensors);
    GameObject& back = ctx.Make("Back", &sensors);
    GameObject& tip = ctx.Make("Tip", &front);
    std::vector<GameObject*> all{&root, &body, &hull, &sensors, &front, &back, &tip};
    for (size_t i = 1; i < all.size(); ++i) all[i]->transform().SetLocalPosition({0.5f * i, 0.25f, 1.0f + i});

    struct Step {
        GameObject* moved;  // or nullptr: only reads
        std::vector<GameObject*> read;
    };
    const std::vector<Step> steps{
        {nullptr, {&tip}},            // the chain to the tip is fresh, its siblings not
        {&root, {&back}},             // the tip's chain goes stale; another branch is read
        {&root, {&tip, &hull}},       // the tip went stale under a parent read since
        {&sensors, {&back}},          // only the sensors' branch moves
        {&root, {&tip}},              // the tip, unread at the last move, is still stale
        {&front, {&hull, &tip}},      // a middle part moves under a fresh parent
        {&root, {&hull, &back, &tip}},
        {&body, {&tip, &hull}},
    };
    std::vector<uint32_t> versionAtRead(all.size());
    std::vector<bool> readOnce(all.size(), false), movedSinceRead(all.size(), false);
    float turn = 0;
    for (const Step& step : steps) {
        if (step.moved) {
            turn += 30;
            step.moved->transform().SetLocalPositionAndRotation(step.moved->transform().localPosition() +
                                                                    Vector3{1, 0, 0.5f},
                                                                Quaternion::Euler(0, turn, 0));
            for (size_t i = 0; i < all.size(); ++i)
                if (all[i]->transform().IsChildOf(step.moved->transform())) movedSinceRead[i] = true;
        }
        for (size_t i = 0; i < all.size(); ++i) {
            const Transform& t = all[i]->transform();
            if (!readOnce[i]) continue;
            if (movedSinceRead[i]) {
                EXPECT_NE(t.poseVersion(), versionAtRead[i]) << all[i]->name();
            } else {
                EXPECT_EQ(t.poseVersion(), versionAtRead[i]) << all[i]->name();
            }
        }
        for (GameObject* o : step.read) {
            size_t i = static_cast<size_t>(std::find(all.begin(), all.end(), o) - all.begin());
            EXPECT_TRUE(SameBits(o->transform().position(), WalkedPosition(o->transform()))) << o->name();
            versionAtRead[i] = o->transform().poseVersion();
            readOnce[i] = true;
            movedSinceRead[i] = false;
        }
    }
}

bool SameBits(Quaternion a, Quaternion b) {
    return SameBits(Vector3{a.x, a.y, a.z}, Vector3{b.x, b.y, b.z}) &&
           std::bit_cast<uint32_t>(a.w) == std::bit_cast<uint32_t>(b.w);
}

// The kept world values, points turned to and from an object's space and world rotations set are
// made four lanes at a time; every one must be the walk's, to the bit, for poses with signed
// zeros, subnormals, values near the float range's ends, negative, zero and uneven scales and
// rotations that are not of unit length.
TEST(Transform, KeptWorldValuesAreTheWalksToTheBit) {
    const struct {
        const char* what;
        Vector3 position, scale;
        Quaternion rotation;
    } poses[] = {
        {"plain", {1, 2, 3}, {1, 1, 1}, Quaternion::Euler(10, 20, 30)},
        {"signed zeros", {-0.0f, 0, -0.0f}, {1, -1, 1}, {-0.0f, 0, -0.0f, 1}},
        {"subnormals", {1e-40f, -3e-39f, 2e-45f}, {1e-20f, 3, -2e-38f}, {1e-40f, -0.6f, 0.8f, -1e-41f}},
        {"large", {3e37f, -1e38f, 5e36f}, {2, 0.5f, -4}, {0.5f, -0.5f, 0.5f, 0.5f}},
        {"long rotation", {-7.25f, 0.125f, 9}, {-1.5f, 2.5f, 0.75f}, {1.2f, -0.4f, 0.9f, -1.7f}},
        {"uneven", {0.1f, 0.2f, 0.3f}, {3, -0.001f, 7}, Quaternion::Euler(-170, 95, 359)},
        {"flat", {4, -0.0f, 1}, {0, 2, -0.0f}, Quaternion::Euler(0, 45, 0)},
        {"unturned", {0, -0.0f, 2}, {1, 1, 1}, {0, 0, 0, 1}},
    };
    const Vector3 point{0.3f, -12.5f, 1e-39f};
    const Quaternion turn{0.1f, -0.7f, 0.7f, 0.1f};
    for (const auto& top : poses)
        for (const auto& mid : poses)
            for (const auto& leaf : poses) {
                SCOPED_TRACE(std::string(top.what) + " / " + mid.what + " / " + leaf.what);
                SceneTestContext ctx;
                GameObject* chain[3] = {&ctx.Make("Top"), nullptr, nullptr};
                chain[1] = &ctx.Make("Mid", chain[0]);
                chain[2] = &ctx.Make("Leaf", chain[1]);
                const std::remove_reference_t<decltype(top)>* at[3] = {&top, &mid, &leaf};
                for (int i = 0; i < 3; ++i) {
                    Transform& t = chain[i]->transform();
                    t.SetLocalPositionAndRotation(at[i]->position, at[i]->rotation);
                    t.SetLocalScale(at[i]->scale);
                }
                const Transform& t = chain[2]->transform();
                ASSERT_TRUE(SameBits(t.position(), WalkedPosition(t)));
                ASSERT_TRUE(SameBits(t.rotation(), WalkedRotation(t)));
                ASSERT_TRUE(SameBits(t.lossyScale(), WalkedScale(t)));
                // Points to and from the leaf's space, and a world rotation set under the middle.
                const Vector3 to = WalkedPosition(t) + WalkedRotation(t) * Vector3::Scale(WalkedScale(t), point);
                ASSERT_TRUE(SameBits(t.TransformPoint(point), to));
                const Vector3 d = Quaternion::Inverse(WalkedRotation(t)) * (point - WalkedPosition(t));
                const Vector3 s = WalkedScale(t);
                const Vector3 from{s.x != 0 ? d.x / s.x : 0, s.y != 0 ? d.y / s.y : 0, s.z != 0 ? d.z / s.z : 0};
                ASSERT_TRUE(SameBits(t.InverseTransformPoint(point), from));
                chain[2]->transform().SetRotation(turn);
                ASSERT_TRUE(SameBits(t.localRotation(), Quaternion::Inverse(WalkedRotation(*t.parent())) * turn));
                // A world pose set at once: the local bits of the position and the rotation set in turn.
                const Quaternion other{-0.3f, 0.5f, 0.1f, 0.8f};
                chain[2]->transform().SetPositionAndRotation(point, other);
                ASSERT_TRUE(SameBits(t.localPosition(), t.parent()->InverseTransformPoint(point)));
                ASSERT_TRUE(SameBits(t.localRotation(), Quaternion::Inverse(WalkedRotation(*t.parent())) * other));
            }
}

// Under a parent turned by the identity at unit scale, poses are placed without turning; a zero's
// sign, a difference that overflows and values that are not finite must still come out as the
// walk's. Each child is placed where the parent stands in some lanes, so the differences there are
// zeros of either sign.
TEST(Transform, PosesUnderAnUnturnedParentAreTheWalksToTheBit) {
    const float inf = std::numeric_limits<float>::infinity();
    const Vector3 parentAt[] = {{0, -0.0f, 5}, {-0.0f, 0, -3e38f}, {1.5f, 2, -7}};
    const Vector3 points[] = {{-0.0f, 0, 5},   {0, -0.0f, -5},  {-0.0f, -0.0f, -0.0f}, {0, 0, 0},
                              {3e38f, 0, 3e38f}, {inf, -0.0f, 1}, {std::nanf(""), 0, 2},  {1.5f, -0.0f, 1e-40f}};
    // Every mix of signed zeros and values in the rotation's lanes, and one that is not finite.
    std::vector<Quaternion> turns = {{0.1f, -0.7f, 0.7f, std::numeric_limits<float>::infinity()}};
    const float lanes[] = {0, -0.0f, 0.6f, -0.8f};
    for (int i = 0; i < 256; ++i)
        turns.push_back({lanes[i & 3], lanes[(i >> 2) & 3], lanes[(i >> 4) & 3], lanes[(i >> 6) & 3]});
    for (const Vector3 at : parentAt)
        for (const Vector3 point : points)
            for (const Quaternion turn : turns) {
                SCOPED_TRACE(::testing::Message() << at.x << " " << at.y << " " << at.z << " / " << point.x << " "
                                                  << point.y << " " << point.z);
                SceneTestContext ctx;
                GameObject& parent = ctx.Make("Unit");
                parent.transform().SetLocalPosition(at);
                GameObject& child = ctx.Make("Soldier", &parent);
                Transform& t = child.transform();
                t.SetPositionAndRotation(point, turn);
                const Quaternion unturned = Quaternion::Inverse(Quaternion::identity());
                ASSERT_TRUE(SameBits(t.localPosition(), unturned * (point - at)));
                ASSERT_TRUE(SameBits(t.localRotation(), unturned * turn));
                // Read back through the parent, from a local pose given as it is.
                t.SetLocalPositionAndRotation(point, turn);
                ASSERT_TRUE(SameBits(t.position(), WalkedPosition(t)));
                ASSERT_TRUE(SameBits(t.rotation(), WalkedRotation(t)));
            }
}

// A local value set to the bits it has is no change: the object stays out of the change journal
// and its pose version stays. Other bits that compare equal (a zero's sign) are a change.
TEST(Transform, SettingTheSameBitsIsNoChange) {
    SceneTestContext ctx;
    GameObject& o = ctx.Make("Target");
    o.transform().SetLocalPositionAndRotation({1, 0, 2}, Quaternion::Euler(0, 30, 0));
    o.transform().SetLocalScale({1, 2, 1});
    const struct {
        const char* what;
        void (*set)(Transform&);
        bool change;
    } cases[] = {
        {"same position", [](Transform& t) { t.SetLocalPosition(t.localPosition()); }, false},
        {"same rotation", [](Transform& t) { t.SetLocalRotation(t.localRotation()); }, false},
        {"same scale", [](Transform& t) { t.SetLocalScale(t.localScale()); }, false},
        {"same pose", [](Transform& t) { t.SetLocalPositionAndRotation(t.localPosition(), t.localRotation()); }, false},
        {"same world pose", [](Transform& t) { t.SetPositionAndRotation(t.position(), t.rotation()); }, false},
        {"negative zero", [](Transform& t) { t.SetLocalPosition({1, -0.0f, 2}); }, true},
        {"plain zero again", [](Transform& t) { t.SetLocalPosition({1, 0, 2}); }, true},
        {"other rotation", [](Transform& t) { t.SetLocalPositionAndRotation(t.localPosition(), Quaternion::identity()); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ctx.scene().ClearChanged();
        const uint32_t version = (o.transform().position(), o.transform().poseVersion());
        c.set(o.transform());
        const auto& changed = ctx.scene().changedObjects();
        EXPECT_EQ(std::find(changed.begin(), changed.end(), &o) != changed.end(), c.change);
        EXPECT_EQ(o.transform().poseVersion() != version, c.change);
    }
}

}  // namespace
}  // namespace yf::test
