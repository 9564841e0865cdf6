/*
 * Tests the way from raw pointer and key input to the objects that receive it, and the camera
 * mathematics used for picking. Calls on the input system queue up until a frame is stepped; a
 * press then looks for a collider under the pointer and calls the pointer hooks, which recorders
 * write down. The later tests leave the pointer aside and check which camera counts as the main
 * one and how world, viewport and screen points convert into each other.
 */
#include <cmath>

#include "../physics/PhysicsFixture.h"
#include "platform/input/Camera.h"
#include "platform/input/InputSystem.h"
#include "platform/math/Mathf.h"

namespace yf::test {
namespace {

// Records where the pointer was when each pointer hook ran.
struct PointerSpy : Component {
    YF_COMPONENT(PointerSpy)
    std::vector<Vector2> downs, ups;
    // Read inside the hook, so the entry holds the position that belonged to this event and not
    // the last one fed before the frame.
    void OnPointerDown() override { downs.push_back(gameObject().scene().engine().input().pointerPosition()); }
    void OnPointerUp() override { ups.push_back(gameObject().scene().engine().input().pointerPosition()); }
};

class InputTest : public PhysicsFixture {
protected:
    // A camera 10 units behind the origin looking along +z; the screen centre looks down the z axis.
    void SetUp() override {
        PhysicsFixture::SetUp();
        GameObject& cam = ctx.Make("Camera");
        cam.SetTag("MainCamera");
        cam.transform().SetPosition({0, 0, -10});
        camera = &cam.AddComponent<Camera>();
    }
    InputSystem& input() { return ctx.engine.input(); }
    // Half of 1080 by 1920. The press tests set no screen size and so rely on this being the
    // starting one.
    Vector2 centre() { return {540, 960}; }
    // The position goes in before the button, since input is applied in the order it was fed; the
    // step then applies both.
    void Press(Vector2 at) {
        input().SetPointerPosition(at);
        input().PointerDown();
        ctx.StepFrames(1);
    }
    void Release(Vector2 at) {
        input().SetPointerPosition(at);
        input().PointerUp();
        ctx.StepFrames(1);
    }
    // Keeps just the pointer hooks, as the fixture's log may hold entries from other hooks too.
    std::vector<std::string> PointerEntries() {
        std::vector<std::string> out;
        for (auto& e : log())
            if (e.find(":Pointer") != std::string::npos) out.push_back(e);
        return out;
    }
    Camera* camera = nullptr;
};

TEST_F(InputTest, APressPicksTheNearestColliderAndTheReleaseGoesBackToIt) {
    // The trigger at z = -5 and the ignored box at z = -3 both stand between the camera and Near,
    // so the press has to pass through them. Far lies behind Near and Aside lies off the ray.
    Record(Box("Trigger", {0, 0, -5}, Vector3::one(), true));
    Record(Box("Ignored", {0, 0, -3})).gameObject().SetLayer(GameObject::kIgnoreRaycastLayer);
    GameObject& nearTank = Box("Near", {0, 0, 0});
    Record(nearTank);
    Record(Box("Far", {0, 0, 5}));
    Record(Box("Aside", {5, 0, 0}));

    Press(centre());
    EXPECT_EQ(PointerEntries(), (std::vector<std::string>{"Near:PointerDown"}));
    EXPECT_TRUE(input().IsPointerHeld());
    log().clear();
    Release({1000, 100});  // far from the tank
    EXPECT_EQ(PointerEntries(), (std::vector<std::string>{"Near:PointerUp"}));
    EXPECT_FALSE(input().IsPointerHeld());

    log().clear();
    Press({10, 10});  // nothing there
    // Near is under the pointer now, but the press hit nothing, so there is no object to send the
    // release to.
    Release(centre());
    EXPECT_TRUE(PointerEntries().empty()) << "a release only reaches what got the press";
}

TEST_F(InputTest, APressOnABodysColliderReachesTheBodysObject) {
    // The tank's own box is 3 units below the centre ray, so the turret's collider is what gets
    // hit. The turret is the tank's child without a body of its own, and the events go to the tank
    // alone.
    GameObject& tank = KinematicBox("Tank", {0, -3, 0});
    Record(tank);
    GameObject& turret = Box("Turret", {0, 0, 0}, Vector3::one(), false, &tank);
    Record(turret);
    Press(centre());
    Release(centre());
    EXPECT_EQ(PointerEntries(), (std::vector<std::string>{"Tank:PointerDown", "Tank:PointerUp"}));
}

TEST_F(InputTest, InputFedBeforeOneFrameIsAppliedInOrder) {
    GameObject& tank = Box("Tank", {0, 0, 0});
    auto& spy = tank.AddComponent<PointerSpy>();
    input().SetPointerPosition(centre());
    input().PointerDown();
    input().SetPointerPosition({540, 1500});
    input().PointerUp();
    // Down and up fall into one frame here, yet the spy must see the press at y = 960 and the
    // release at y = 1500.
    input().PointerUp();  // a second release without a press is nothing
    EXPECT_EQ(input().pointerPosition(), Vector2{}) << "applied in the input phase";
    ctx.StepFrames(1);
    EXPECT_EQ(spy.downs, (std::vector<Vector2>{centre()}));
    EXPECT_EQ(spy.ups, (std::vector<Vector2>{{540, 1500}}));
    EXPECT_TRUE(input().pointerWentDown() && input().pointerWentUp());
    // The went-down and went-up flags last for one frame, so a frame without input clears them.
    ctx.StepFrames(1);
    EXPECT_FALSE(input().pointerWentDown() || input().pointerWentUp());
}

TEST_F(InputTest, AReleaseAfterThePressedObjectWentReachesNothing) {
    GameObject& tank = Box("Tank", {0, 0, 0});
    Record(tank);
    Press(centre());
    ctx.scene().Destroy(tank);
    ctx.StepFrames(1);
    // Drops the entry of the press, so a pointer entry found below could come from the release
    // alone.
    log().clear();
    Release(centre());
    EXPECT_TRUE(PointerEntries().empty());
}

TEST_F(InputTest, KeysAreHeldUntilReleased) {
    // A lower-case letter, its capital and the Key constant all mean the same key: it is pressed
    // as 'r', read as Key::R and released as 'R'.
    input().SetKey('r', true);
    input().SetKey(Key::L, true);
    ctx.StepFrames(1);
    EXPECT_TRUE(input().GetKey(Key::R));
    EXPECT_TRUE(input().GetKey('L'));
    input().SetKey('R', false);
    ctx.StepFrames(3);
    EXPECT_FALSE(input().GetKey('r'));
    EXPECT_TRUE(input().GetKey(Key::L));
}

TEST_F(InputTest, TheMainCameraIsTheFirstActiveTaggedOneElseTheFirstActive) {
    GameObject& plain = ctx.Make("Plain");
    Camera& plainCam = plain.AddComponent<Camera>();
    EXPECT_EQ(Camera::main(ctx.scene()), camera);
    // An inactive object and a disabled component both rule a camera out. The untagged camera
    // steps in once the tagged one is gone, and with neither left the result is null.
    camera->gameObject().SetActive(false);
    EXPECT_EQ(Camera::main(ctx.scene()), &plainCam);
    plainCam.enabled = false;
    EXPECT_EQ(Camera::main(ctx.scene()), nullptr);
}

TEST_F(InputTest, CameraConversionsRoundTrip) {
    camera->transform().SetPosition({3, 8, -6});
    camera->transform().SetRotation(Quaternion::Euler(35, -20, 5));
    input().SetScreenSize({1080, 1920});
    // The z of a viewport point is its distance in front of the camera. The last point lies
    // outside the 0 to 1 range, as points off the screen must convert as well.
    const Vector3 viewportPoints[] = {{0.5f, 0.5f, 10}, {0, 0, 1}, {1, 1, 25}, {0.2f, 0.9f, 4}, {1.3f, -0.2f, 7}};
    for (Vector3 v : viewportPoints) {
        SCOPED_TRACE(testing::Message() << v.x << "," << v.y << "," << v.z);
        Vector3 world = camera->ViewportToWorldPoint(v);
        Vector3 back = camera->WorldToViewportPoint(world);
        EXPECT_NEAR(back.x, v.x, 1e-4f);
        EXPECT_NEAR(back.y, v.y, 1e-4f);
        EXPECT_NEAR(back.z, v.z, 1e-3f);
        Vector3 screen = camera->WorldToScreenPoint(world);
        // Viewport x = 0.2 is pixel 216 and 1.3 is pixel 1404, beyond the right edge and not
        // clamped.
        EXPECT_NEAR(screen.x, v.x * 1080, 0.1f);
        EXPECT_NEAR(screen.y, v.y * 1920, 0.1f);
        Vector3 again = camera->ScreenToViewportPoint(camera->ViewportToScreenPoint(v));
        EXPECT_NEAR(again.x, v.x, 1e-6f);
        EXPECT_NEAR(again.y, v.y, 1e-6f);
        // The ray through the point starts on the near plane and passes through the world point.
        Ray ray = camera->ViewportPointToRay(v);
        Vector3 toPoint = world - ray.origin;
        // With a unit direction, the length of the cross product is the point's distance from the
        // ray's line. The dot product then rules out a point behind the origin.
        EXPECT_NEAR(Vector3::Cross(toPoint, ray.direction).magnitude(), 0, 1e-3f);
        EXPECT_GT(Vector3::Dot(toPoint, ray.direction), 0);
        // Depth is measured along the view axis, so rays through the corners start at the same
        // depth as the central one.
        EXPECT_NEAR(camera->WorldToViewportPoint(ray.origin).z, camera->nearClipPlane, 1e-4f);
    }
}

TEST_F(InputTest, TheViewportEdgesFollowTheFieldOfViewAndTheScreenShape) {
    input().SetScreenSize({1080, 1920});
    // Half of a vertical field of view of 60 degrees. The origin is 10 units ahead, so the top
    // edge there is at y = 5.77, and the right edge at 5.77 * 0.5625 = 3.25.
    float tanHalf = std::tan(30.0f * Mathf::Deg2Rad);
    Vector3 top = camera->WorldToViewportPoint({0, 10 * tanHalf, 0});
    EXPECT_NEAR(top.x, 0.5f, 1e-6f);
    EXPECT_NEAR(top.y, 1.0f, 1e-5f);
    EXPECT_NEAR(top.z, 10.0f, 1e-5f);
    Vector3 right = camera->WorldToViewportPoint({10 * tanHalf * 1080.0f / 1920.0f, 0, 0});
    EXPECT_NEAR(right.x, 1.0f, 1e-5f);
    // 270 / 1080 and 480 / 1920 are both exactly 0.25, which allows an exact comparison.
    EXPECT_EQ(camera->ScreenToViewportPoint(Vector2{270, 480}), (Vector3{0.25f, 0.25f, 0}));
    Ray centreRay = camera->ScreenPointToRay(centre());
    EXPECT_NEAR(centreRay.direction.z, 1.0f, 1e-6f);
    EXPECT_NEAR(centreRay.origin.z, -10 + camera->nearClipPlane, 1e-5f);
}

}  // namespace
}  // namespace yf::test
