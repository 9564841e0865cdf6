#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SceneTestContext.h"
#include "Settings.h"
#include "core/GameManager.h"
#include "level/Level.h"
#include "platform/input/Camera.h"
#include "platform/input/InputSystem.h"
#include "platform/math/Quaternion.h"
#include "platform/path/Path.h"
#include "platform/path/PathFollower.h"
#include "platform/path/PathProjector.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/Reflector.h"
#include "road/RoadController.h"
#include "tank/RaycastCalculate.h"
#include "tank/TankController.h"

namespace yf::test {

inline void SetFloat(Component& c, const char* name, float value) { Settings().Set(name, value).WriteTo(c); }

// Hull and sensor layout of the test tanks: the pivot on the ground, a 2 x 1 x 3 hull above it,
// and the sensor points a tenth of a unit outside its front and rear faces.
inline constexpr float kHullHalfLength = 1.5f;
inline constexpr float kSensorOut = 1.6f;

// A level with a straight road along x at z = 20 (from x = -50 to 150, so 200 long), its "Road"
// trigger covering z 18..22, a yard of tanks, a camera high above looking straight down (screen
// up is world +z, screen right world +x), a game manager and a road controller.
class TankScene : public ::testing::Test {
protected:
    static constexpr float kRoadZ = 20.0f;
    static constexpr float kRoadStartX = -50.0f;
    static constexpr float kRoadLength = 200.0f;
    static constexpr float kTankSpacing = 8.0f;

    void SetUp() override {
        gameManager = &ctx.Make("GameManager").AddComponent<GameManager>();
        road = &ctx.Make("RoadController").AddComponent<RoadController>();
        SetFloat(*road, "distanceBetweenTanks", kTankSpacing);

        GameObject& cam = ctx.Make("Main Camera");
        cam.SetTag("MainCamera");
        cam.transform().SetPosition({0, 100, 10});
        cam.transform().SetRotation(Quaternion::Euler(90, 0, 0));
        camera = &cam.AddComponent<Camera>();

        GameObject& levelObject = ctx.Make("Level");
        level = &levelObject.AddComponent<Level>();
        GameObject& pathObject = ctx.Make("Path", &levelObject);
        path = &pathObject.AddComponent<Path>();
        path->SetPoints({{kRoadStartX, 0, kRoadZ}, {kRoadStartX + kRoadLength, 0, kRoadZ}});
        level->path = path;
        GameObject& trigger = ctx.Make("RoadTrigger", &levelObject);
        trigger.SetTag("Road");
        trigger.transform().SetPosition({kRoadStartX + kRoadLength / 2, 0.5f, kRoadZ});
        auto& box = trigger.AddComponent<BoxCollider>();
        box.size = {kRoadLength, 1, 4};
        box.isTrigger = true;
        yard = &ctx.Make("Yard", &levelObject);
    }

    // A yard tank at `position` turned `yaw` degrees about the world's up axis.
    TankController& Tank(const std::string& name, Vector3 position, float yaw = 0) {
        GameObject& o = ctx.Make(name, yard);
        o.transform().SetPosition(position);
        o.transform().SetRotation(Quaternion::Euler(0, yaw, 0));
        auto& hull = o.AddComponent<BoxCollider>();
        hull.size = {2, 1, 2 * kHullHalfLength};
        hull.center = {0, 0.5f, 0};
        o.AddComponent<Rigidbody>().isKinematic = true;
        o.AddComponent<PathProjector>();
        auto& sensor = o.AddComponent<RaycastCalculate>();
        for (int i = 0; i < 3; ++i) {
            const float x = static_cast<float>(i - 1) * 0.6f;
            GameObject& front = ctx.Make("Front" + std::to_string(i), &o);
            front.transform().SetLocalPosition({x, 0.5f, kSensorOut});
            sensor.forwardRaycastTransforms.push_back(front.handle());
            GameObject& back = ctx.Make("Back" + std::to_string(i), &o);
            back.transform().SetLocalPosition({x, 0.5f, -kSensorOut});
            back.transform().SetLocalRotation(Quaternion::Euler(0, 180, 0));
            sensor.backwardRaycastTransforms.push_back(back.handle());
        }
        return o.AddComponent<TankController>();
    }

    // A static wall whose face towards -z (or +z) lies where given.
    GameObject& Wall(Vector3 centre, Vector3 size) {
        GameObject& o = ctx.Make("Wall", yard);
        o.transform().SetPosition(centre);
        o.AddComponent<BoxCollider>().size = size;
        return o;
    }

    // The first frame starts everything; then the level allows swipes and the road is watched.
    void Begin() {
        ctx.StepFrames(1);
        level->StartLevel();
        road->SetRoadController(path);
        road->enableCalculate = true;
    }

    InputSystem& input() { return ctx.engine.input(); }

    // Pointer down on the tank's hull (one frame), as a player's finger would.
    void Press(const TankController& tank) {
        const Vector3 s = camera->WorldToScreenPoint(tank.transform().position() + Vector3{0, 0.5f, 0});
        pressedAt = {s.x, s.y};
        input().SetPointerPosition(pressedAt);
        input().PointerDown();
        ctx.StepFrames(1);
    }
    // Release (one frame) at a viewport offset from the last press.
    void Release(float dx, float dy) {
        const Vector2 size = input().screenSize();
        input().SetPointerPosition(pressedAt + Vector2{dx * size.x, dy * size.y});
        input().PointerUp();
        ctx.StepFrames(1);
    }
    void Swipe(const TankController& tank, float dx, float dy) {
        Press(tank);
        Release(dx, dy);
    }

    // Steps frames until `done` holds, at most `seconds`; false when it never did.
    template <class F>
    bool StepUntil(F done, double seconds) {
        const int frames = static_cast<int>(seconds / ctx.engine.deltaTime()) + 1;
        for (int i = 0; i < frames; ++i) {
            if (done()) return true;
            ctx.StepFrames(1);
        }
        return done();
    }

    static PathFollower* FollowerOf(const TankController& tank) { return tank.gameObject().GetComponent<PathFollower>(); }

    // Joins the road straight ahead of a +z tank: the swipe drives it into the trigger.
    void DriveOntoRoad(TankController& tank) {
        Swipe(tank, 0, 0.2f);
        ASSERT_TRUE(StepUntil([&] { return FollowerOf(tank) != nullptr; }, 5.0)) << tank.gameObject().name();
    }

    SceneTestContext ctx;
    GameManager* gameManager = nullptr;
    RoadController* road = nullptr;
    Camera* camera = nullptr;
    Level* level = nullptr;
    Path* path = nullptr;
    GameObject* yard = nullptr;
    Vector2 pressedAt;
};

}  // namespace yf::test
