#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>

#include "platform/physics/BulletWorld.h"
#include "platform/physics/ObstacleBroadphase.h"

namespace yf::test {
namespace {

// A world as the dynamics bridge keeps one: sleeping static obstacles, some of them moved between
// steps, and dynamic bodies added and taken out, so the body list and the object array come to
// different orders.
template <class WorldType, class BroadphaseType = btDbvtBroadphase>
struct Scenery {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    BroadphaseType broadphase;
    btSequentialImpulseConstraintSolver solver;
    WorldType world{&dispatcher, &broadphase, &solver, &config};
    btBoxShape groundShape{btVector3(20, 0.5f, 20)};
    btCapsuleShape postShape{0.3f, 1.2f};
    btBoxShape crateShape{btVector3(0.5f, 0.5f, 0.5f)};
    btSphereShape ballShape{0.4f};
    btBoxShape railShape{btVector3(1, 0.05f, 0.05f)};
    std::vector<std::unique_ptr<btCollisionObject>> fixed;
    std::vector<std::unique_ptr<btRigidBody>> bodies;

    // With `ccd`, one body sweeps a sphere for continuous collision, which Bullet's predictive
    // contacts serve.
    // With `floater`, the last crate floats still far off and a second post walks through it, after
    // a third post has jumped to and fro under a stack of rails each step, meeting every rail.
    explicit Scenery(bool ccd, bool floater = false) : floater(floater) {
        if constexpr (std::is_same_v<BroadphaseType, ObstacleBroadphase>) broadphase.SetBodies(&world.bodies());
        world.setForceUpdateAllAabbs(false);
        AddFixed(groundShape, {0, -0.5f, 0});
        for (int i = 0; i < 6; ++i) AddFixed(postShape, {-3.0f + i * 1.1f, 0.9f, 0.2f * i});
        for (int i = 0; i < 7; ++i)
            AddBody(i % 2 ? static_cast<btCollisionShape&>(ballShape) : crateShape,
                    {-1.5f + i * 0.45f, 2.0f + 0.9f * i, 0.1f * i});
        // Placed after the bodies (a soldier coming in), so that taking out a body moves this one
        // into its place in the object array while the body list fills it with its last body.
        AddFixed(postShape, {1.0f, 0.9f, 1.0f});
        if (floater) {
            btRigidBody& still = *bodies[6];
            still.setGravity(btVector3(0, 0, 0));
            still.setFlags(still.getFlags() | BT_DISABLE_WORLD_GRAVITY);
            still.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(8, 4, 0)));
            for (int i = 0; i < 10; ++i) AddFixed(railShape, {-10, 4.85f, 0});
            AddFixed(postShape, {-10, 4, 0});
        }
        if (ccd) {
            bodies[3]->setCcdMotionThreshold(0.01f);
            bodies[3]->setCcdSweptSphereRadius(0.3f);
        }
    }
    void AddFixed(btCollisionShape& shape, btVector3 at) {
        auto o = std::make_unique<btCollisionObject>();
        o->setCollisionShape(&shape);
        o->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
        o->setWorldTransform(btTransform(btQuaternion::getIdentity(), at));
        world.addCollisionObject(o.get(), btBroadphaseProxy::StaticFilter, btBroadphaseProxy::DefaultFilter);
        o->setActivationState(ISLAND_SLEEPING);
        fixed.push_back(std::move(o));
    }
    void AddBody(btCollisionShape& shape, btVector3 at) {
        btVector3 inertia;
        shape.calculateLocalInertia(2, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(2, nullptr, &shape, inertia);
        auto b = std::make_unique<btRigidBody>(info);
        b->setWorldTransform(btTransform(btQuaternion(btVector3(0.3f, 1, 0.2f), 0.4f), at));
        b->setActivationState(DISABLE_DEACTIVATION);
        world.addRigidBody(b.get(), btBroadphaseProxy::DefaultFilter,
                           btBroadphaseProxy::DefaultFilter | btBroadphaseProxy::StaticFilter);
        bodies.push_back(std::move(b));
    }
    // The broadphase's pairs after each step, as the fixed and body numbers of their objects.
    std::vector<std::vector<int>> pairs;
    bool floater;
    int NumberOf(const btBroadphaseProxy* p) const {
        for (size_t i = 0; i < fixed.size(); ++i)
            if (fixed[i]->getBroadphaseHandle() == p) return static_cast<int>(i);
        for (size_t i = 0; i < bodies.size(); ++i)
            if (bodies[i]->getBroadphaseHandle() == p) return 100 + static_cast<int>(i);
        return -1;
    }
    void Play() {
        for (int step = 0; step < 300; ++step) {
            if (step == 40) {
                world.removeRigidBody(bodies[0].get());
                world.removeRigidBody(bodies[2].get());
            }
            if (step == 45) world.addRigidBody(bodies[0].get());
            if (step == 50) world.addRigidBody(bodies[2].get());
            // A post walks through the pile, as a soldier does.
            btCollisionObject& post = *fixed[3];
            post.getWorldTransform().setOrigin(post.getWorldTransform().getOrigin() + btVector3(0.01f, 0, 0));
            world.updateSingleAabb(&post);
            if (floater) {
                btCollisionObject& jumper = *fixed.back();
                jumper.getWorldTransform().setOrigin(btVector3(step % 2 ? -10.5f : -9.5f, 4, 0));
                world.updateSingleAabb(&jumper);
                // A second post passes through the floating crate, a stride at a time.
                btCollisionObject& other = *fixed[4];
                other.getWorldTransform().setOrigin(btVector3(3 + 0.03f * step, 4, 0));
                world.updateSingleAabb(&other);
            }
            world.stepSimulation(1.0f / 60, 0, 1.0f / 60);
            std::vector<int>& now = pairs.emplace_back();
            const btBroadphasePairArray& found = broadphase.getOverlappingPairCache()->getOverlappingPairArray();
            for (int i = 0; i < found.size(); ++i) {
                now.push_back(NumberOf(found[i].m_pProxy0));
                now.push_back(NumberOf(found[i].m_pProxy1));
            }
        }
    }
};

TEST(BulletWorld, StepsAWorldOfSleepingObstaclesAsBulletsOwnWorldDoesToTheBit) {
    for (bool ccd : {false, true}) {
        SCOPED_TRACE(ccd ? "with continuous collision" : "without continuous collision");
        Scenery<btDiscreteDynamicsWorld> bullets(ccd);
        Scenery<BulletWorld> ours(ccd);
        bullets.Play();
        ours.Play();
        ASSERT_EQ(bullets.world.getDispatcher()->getNumManifolds(), ours.world.getDispatcher()->getNumManifolds());
        bool moved = false;
        for (size_t i = 0; i < bullets.bodies.size(); ++i) {
            const btTransform& a = bullets.bodies[i]->getWorldTransform();
            const btTransform& b = ours.bodies[i]->getWorldTransform();
            EXPECT_EQ(std::memcmp(&a, &b, sizeof(btTransform)), 0) << "body " << i;
            EXPECT_EQ(std::memcmp(&bullets.bodies[i]->getLinearVelocity(), &ours.bodies[i]->getLinearVelocity(),
                                  sizeof(btVector3)),
                      0)
                << "body " << i;
            moved = moved || a.getOrigin().y() < 1.5f;
        }
        EXPECT_TRUE(moved) << "the bodies fell and met the obstacles";
    }
}

// The crate floating still keeps its leaf, so only the walking post's own walk can find their pair;
// the jumping post's walks, which meet rails alone, are the ones left out, once they have offered
// as many pairs as there are.
TEST(BulletWorld, LeavingOutTheWalksOfObstaclesThatMeetNoBodyFindsBulletsPairsInItsOrder) {
    Scenery<btDiscreteDynamicsWorld> bullets(false, true);
    Scenery<BulletWorld, ObstacleBroadphase> ours(false, true);
    bullets.Play();
    ours.Play();
    const auto& expected = bullets.pairs;
    ASSERT_EQ(expected.size(), ours.pairs.size());
    for (size_t step = 0; step < expected.size(); ++step)
        ASSERT_EQ(expected[step], ours.pairs[step]) << "after step " << step;
    for (size_t i = 0; i < bullets.bodies.size(); ++i) {
        const btTransform& a = bullets.bodies[i]->getWorldTransform();
        const btTransform& b = ours.bodies[i]->getWorldTransform();
        EXPECT_EQ(std::memcmp(&a, &b, sizeof(btTransform)), 0) << "body " << i;
    }
    bool metTheStillCrate = false;
    for (const std::vector<int>& step : expected)
        for (size_t i = 0; i < step.size(); i += 2)
            metTheStillCrate = metTheStillCrate || (step[i] == 4 && step[i + 1] == 106);
    EXPECT_TRUE(metTheStillCrate);
}

}  // namespace
}  // namespace yf::test
