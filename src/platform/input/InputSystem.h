#pragma once

#include <array>
#include <vector>

#include "platform/input/Key.h"
#include "platform/math/Vector2.h"
#include "platform/scene/Handle.h"

namespace yf {

struct RunContext;
class Camera;

// Pointer and keyboard state for one engine. The window or the simulator feeds it between frames;
// what it feeds is applied in order in frame phase 3 (Process), so a press and a release fed
// before the same frame still reach the game as a press followed by a release, each seeing the
// pointer position it was fed with.
//
// A press casts a ray from the main camera through the pointer (triggers and the ignore-raycast
// layer are skipped) and calls OnPointerDown on every component of the object met: the object of
// the collider's Rigidbody, or the collider's own object without one. The release calls
// OnPointerUp on those same components, wherever the pointer is, if they still exist.
//
// Screen positions are pixels with the origin at the bottom left, y up.
class InputSystem {
public:
    // Presses are picked by rays into the run's current physics world.
    explicit InputSystem(const RunContext& run) : run_(&run) {}

    void SetPointerPosition(Vector2 screenPixels);
    void PointerDown();
    void PointerUp();
    void SetKey(Key key, bool held);
    void SetKey(char key, bool held) { SetKey(KeyFromChar(key), held); }

    Vector2 pointerPosition() const { return pointer_; }
    bool IsPointerHeld() const { return held_; }
    // The pointer is held on the object of this component: its release, whenever it comes, calls
    // the component's OnPointerUp.
    bool HoldsPressOn(ComponentHandle component) const;
    // Whether the pointer went down (up) in this frame's input phase.
    bool pointerWentDown() const { return wentDown_; }
    bool pointerWentUp() const { return wentUp_; }
    bool GetKey(Key key) const { return keys_[static_cast<size_t>(key)]; }
    bool GetKey(char key) const { return GetKey(KeyFromChar(key)); }

    Vector2 screenSize() const { return screenSize_; }
    void SetScreenSize(Vector2 pixels) { screenSize_ = pixels; }

    // The first active Camera (in the order they were made) whose object is tagged "MainCamera",
    // else the first active Camera; null without one.
    Camera* mainCamera() const;
    // Called by Camera::Awake.
    void AddCamera(const Camera& camera);

    // Frame phase 3.
    void Process();

private:
    enum class EventType { Move, Down, Up, Key };
    struct Event {
        EventType type;
        Vector2 position;
        Key key = Key::None;
        bool held = false;
    };
    void Press();
    void Release();

    const RunContext* run_;
    std::vector<Event> queue_;
    Vector2 pointer_;
    bool held_ = false;
    bool wentDown_ = false;
    bool wentUp_ = false;
    std::array<bool, static_cast<size_t>(Key::Count)> keys_{};
    Vector2 screenSize_{1080, 1920};
    mutable std::vector<ComponentHandle> cameras_;
    std::vector<ComponentHandle> pressed_;
};

}  // namespace yf
