/*
 * Gives physics tests a scene and short helpers for making colliders, kinematic bodies and
 * recording components in it. The helpers create objects through the context and return references
 * to them, so a test can go on to change what it built. Each test gets its own context, but the
 * recorded log is shared by all and is emptied before a test starts.
 */
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SceneTestContext.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"

namespace yf::test {

// A scene with helpers that build collider objects, and the recording spy's log.
class PhysicsFixture : public ::testing::Test {
protected:
    void SetUp() override { RecordingComponent::log().clear(); }

    GameObject& Box(const std::string& name, Vector3 position, Vector3 size = Vector3::one(), bool trigger = false,
                    GameObject* parent = nullptr) {
        GameObject& o = ctx.Make(name, parent);
        o.transform().SetPosition(position);
        auto& box = o.AddComponent<BoxCollider>();
        // The size goes on the collider, not the transform's scale, so children of this object are
        // not stretched by it.
        box.size = size;
        box.isTrigger = trigger;
        return o;
    }
    // A box on a kinematic body, like a tank in the yard.
    GameObject& KinematicBox(const std::string& name, Vector3 position, Vector3 size = Vector3::one()) {
        GameObject& o = Box(name, position, size);
        o.AddComponent<Rigidbody>().isKinematic = true;
        return o;
    }
    RecordingComponent& Record(GameObject& o) {
        auto& r = o.AddComponent<RecordingComponent>();
        r.label = o.name();
        return r;
    }
    std::vector<std::string>& log() { return RecordingComponent::log(); }
    PhysicsWorld& world() { return ctx.engine.physics(); }

    SceneTestContext ctx;
};

}  // namespace yf::test
