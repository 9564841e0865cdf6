#pragma once

#include "platform/scene/Handle.h"

namespace yf {

class GameObject;
class Scene;

// The scene's objects as a tree in scene order; a click picks one. An object picked elsewhere
// (in the view) is revealed: its ancestors open and the list scrolls to it.
class HierarchyPanel {
public:
    // Draws the panel; updates `picked` when the designer clicks an object.
    void Draw(const Scene& scene, ObjectHandle& picked);
    // Open the picked object's ancestors and scroll to it on the next draw.
    void Reveal() { reveal_ = true; }

private:
    void DrawObject(GameObject& object, ObjectHandle& picked, const GameObject* pickedObject);

    bool reveal_ = false;
};

}  // namespace yf
