#pragma once

#include <gtest/gtest.h>

#include "SceneTestContext.h"
#include "platform/input/Camera.h"
#include "platform/input/InputSystem.h"
#include "platform/scene/Transform.h"

namespace yf::test {

// A player's swipe: pointer down on the object (half a unit above its pivot, on a tank's hull) as
// the main camera sees it, up a viewport offset away a frame later.
inline void Swipe(SceneTestContext& ctx, const Transform& object, float dx, float dy) {
    Camera* camera = Camera::main(ctx.scene());
    ASSERT_NE(camera, nullptr);
    InputSystem& input = ctx.engine.input();
    const Vector3 v = camera->WorldToViewportPoint(object.position() + Vector3{0, 0.5f, 0});
    const Vector3 from = camera->ViewportToScreenPoint({v.x, v.y, 0});
    const Vector3 to = camera->ViewportToScreenPoint({v.x + dx, v.y + dy, 0});
    input.SetPointerPosition({from.x, from.y});
    input.PointerDown();
    ctx.StepFrames(1);
    input.SetPointerPosition({to.x, to.y});
    input.PointerUp();
    ctx.StepFrames(1);
}

}  // namespace yf::test
