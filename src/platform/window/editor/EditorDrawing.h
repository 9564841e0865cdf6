#pragma once

#include "platform/math/Color.h"
#include "platform/scene/Handle.h"

namespace yf {

class Engine;
class GameObject;
class LineBatch;

// What the editor view draws into the world for a level designer: every component's editor
// drawing (the placement grid, sensor lines, the road's path), collider wireframes, trigger
// volumes and the picked object's outline. It reads the scene and changes nothing in it.
class EditorDrawing {
public:
    bool componentDrawing = true;
    bool colliders = true;
    bool triggers = true;

    static constexpr Color kColliderColor{0.25f, 1.0f, 0.4f, 1};
    static constexpr Color kTriggerColor{1.0f, 0.55f, 0.1f, 1};
    static constexpr Color kPickedColor{1, 1, 1, 1};
    // Trigger volumes are filled this faintly, so the scene shows through.
    static constexpr float kTriggerFillAlpha = 0.18f;
    // The components' solid boxes (grid cells) are drawn at most this opaque.
    static constexpr float kBoxAlpha = 0.45f;

    void Draw(Engine& engine, ObjectHandle picked, LineBatch& batch) const;

    // The wireframe of every enabled collider on the object, solid ones and triggers as asked.
    void DrawColliders(const GameObject& object, LineBatch& batch) const;
    // The boxes of the object's renderers and those of its children, on top of everything.
    static void DrawOutline(const GameObject& object, LineBatch& batch);
};

}  // namespace yf
