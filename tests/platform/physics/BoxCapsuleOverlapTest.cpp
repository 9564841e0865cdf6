#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>

#include "platform/physics/BoxCapsuleOverlap.h"
#include "platform/physics/BulletConvert.h"
#include "platform/physics/DynamicsBridge.h"
#include "GeometryFixture.h"

namespace yf::test {
namespace {

ColliderGeometry Box(Vector3 centre, Vector3 half, Quaternion rotation = Quaternion::identity()) {
    return BoxGeometry(centre, half, rotation);
}

ColliderGeometry Capsule(Vector3 centre, float radius, float halfSegment, int axis, Quaternion rotation) {
    ColliderGeometry g = Box(centre, {}, rotation);
    g.shape = Collider::Shape::Capsule;
    g.halfExtents = {};
    g.radius = radius;
    g.halfSegment = halfSegment;
    g.axis = axis;
    return g;
}

// The trigger test's GJK on the Bullet shapes, `first` giving the frame it works in.
struct Pair {
    ColliderGeometry box, capsule;
    std::unique_ptr<btConvexShape> boxShape, capsuleShape;

    Pair(const ColliderGeometry& b, const ColliderGeometry& c)
        : box(b), capsule(c), boxShape(DynamicsBridge::MakeShape(b)), capsuleShape(DynamicsBridge::MakeShape(c)) {}
    float Margins() const { return boxShape->getMargin() + capsuleShape->getMargin(); }
    bool Gjk(bool boxFirst) const {
        const ColliderGeometry& a = boxFirst ? box : capsule;
        const ColliderGeometry& b = boxFirst ? capsule : box;
        const btConvexShape* sa = boxFirst ? boxShape.get() : capsuleShape.get();
        const btConvexShape* sb = boxFirst ? capsuleShape.get() : boxShape.get();
        btGjkEpaSolver2::sResults r;
        btVector3 guess = ToBt(b.center - a.center);
        if (guess.fuzzyZero()) guess = btVector3(1, 0, 0);
        if (!btGjkEpaSolver2::Distance(sa, PoseOf(a), sb, PoseOf(b), guess, r)) return true;
        return r.distance < Margins();
    }
    bool Decide(bool& overlap) const {
        return DecideBoxCapsule(box, static_cast<const btBoxShape&>(*boxShape), capsule,
                                static_cast<const btCapsuleShape&>(*capsuleShape), Margins(), overlap);
    }
};

Quaternion AboutAxis(int axis, float degrees) {
    Vector3 v;
    (axis == 0 ? v.x : axis == 1 ? v.y : v.z) = 1;
    return Quaternion::AngleAxis(degrees, v);
}

// Wherever the shortcut answers, GJK gives the same answer in either order; it answers all but a
// thin band around the boundary. Capsules are placed all over and around boxes of every size
// (thin ones, whose Bullet margin shrinks, included), turned about their own axis.
TEST(BoxCapsuleOverlap, AgreesWithGjkWhereverItDecides) {
    std::mt19937 rng(7);
    auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
    int decided = 0, overlapping = 0;
    constexpr int kCases = 20000;
    for (int n = 0; n < kCases; ++n) {
        const Vector3 half{uniform(0.05f, 10), uniform(0.05f, 3), uniform(0.05f, 10)};
        const Vector3 at{uniform(-50, 50), uniform(-5, 5), uniform(-50, 50)};
        const int axis = n % 3;
        const float radius = uniform(0.05f, 1);
        const float segment = uniform(0, 1.5f);
        // Centres spread over the box and a capsule's reach beyond it, most near its faces.
        Vector3 offset;
        for (float* c : {&offset.x, &offset.y, &offset.z}) {
            const float h = c == &offset.x ? half.x : c == &offset.y ? half.y : half.z;
            *c = uniform(-1, 1) * (h + radius + segment + 0.2f);
        }
        const Pair pair(Box(at, half), Capsule(at + offset, radius, segment, axis, AboutAxis(axis, uniform(-180, 180))));
        bool overlap;
        if (!pair.Decide(overlap)) continue;
        ++decided;
        overlapping += overlap;
        for (bool boxFirst : {true, false})
            ASSERT_EQ(overlap, pair.Gjk(boxFirst)) << "case " << n << (boxFirst ? " box first" : " capsule first");
    }
    EXPECT_GT(decided, kCases * 95 / 100);
    EXPECT_GT(overlapping, decided / 10);
    EXPECT_LT(overlapping, decided * 9 / 10);
}

// Capsules swept across a box's face and edge in steps far finer than GJK's tolerance: the band
// left to GJK covers wherever its rounding and tolerance tip its answer.
TEST(BoxCapsuleOverlap, AgreesWithGjkAcrossTheBoundary) {
    std::mt19937 rng(11);
    auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
    int decided = 0;
    for (int n = 0; n < 40; ++n) {
        const Vector3 half{uniform(0.2f, 10), uniform(0.2f, 2), uniform(0.2f, 10)};
        const Vector3 at{uniform(-50, 50), uniform(-5, 5), uniform(-50, 50)};
        const float radius = uniform(0.05f, 1);
        const float segment = uniform(0, 1.5f);
        const Quaternion turn = AboutAxis(1, uniform(-180, 180));
        const Pair probe(Box(at, half), Capsule(at, radius, segment, 1, turn));
        const float margins = probe.Margins();
        // The box core's face in x, and for odd cases the edge with its face in z as well.
        const float coreX = half.x - probe.boxShape->getMargin();
        const float coreZ = half.z - probe.boxShape->getMargin();
        const bool edge = n % 2 == 1;
        for (int k = -800; k <= 800; ++k) {
            // Steps of 2e-6 of the margins within 8e-4 of them, then of 1e-4 out to 4e-2.
            const float reach = margins * (1 + (k < -400 || k > 400 ? (k - (k > 0 ? 396 : -396)) * 1e-4f : k * 2e-6f));
            const float dx = edge ? reach * 0.6f : reach, dz = edge ? reach * 0.8f : 0;
            const Vector3 centre{at.x + coreX + dx, at.y, at.z + (edge ? coreZ + dz : 0)};
            const Pair pair(Box(at, half), Capsule(centre, radius, segment, 1, turn));
            bool overlap;
            if (!pair.Decide(overlap)) continue;
            ++decided;
            for (bool boxFirst : {true, false})
                ASSERT_EQ(overlap, pair.Gjk(boxFirst)) << "case " << n << " step " << k;
        }
    }
    EXPECT_GT(decided, 0);
}

TEST(BoxCapsuleOverlap, LeavesTurnedShapesAndTheBoundaryToGjk) {
    const Quaternion yaw = AboutAxis(1, 30);
    const struct {
        const char* name;
        ColliderGeometry box, capsule;
    } cases[] = {
        {"turned box", Box({0, 0, 0}, {1, 1, 1}, yaw), Capsule({0, 0, 0}, 0.3f, 0.5f, 1, Quaternion::identity())},
        {"tilted capsule", Box({0, 0, 0}, {1, 1, 1}), Capsule({0, 0, 0}, 0.3f, 0.5f, 1, AboutAxis(0, 10))},
        {"capsule turned about another axis", Box({0, 0, 0}, {1, 1, 1}), Capsule({0, 0, 0}, 0.3f, 0.5f, 0, yaw)},
        // A soldier's side on the face of the road's trigger: the cores are the margins apart.
        {"touching a face", Box({0, 1, 0}, {0.5f, 1, 9}), Capsule({-0.8f, 0.9f, 2}, 0.3f, 0.6f, 1, yaw)},
    };
    for (const auto& c : cases) {
        bool overlap;
        EXPECT_FALSE(Pair(c.box, c.capsule).Decide(overlap)) << c.name;
    }
    bool overlap = false;
    ASSERT_TRUE(Pair(Box({0, 1, 0}, {0.5f, 1, 9}), Capsule({-0.7f, 0.9f, 2}, 0.3f, 0.6f, 1, yaw)).Decide(overlap));
    EXPECT_TRUE(overlap) << "a capsule reaching into the face overlaps";
}

}  // namespace
}  // namespace yf::test
