/*
 * Queues pointer and key events and applies them in arrival order when Process runs. A press casts
 * a ray from the main camera and remembers the hit object's components; the release goes to those
 * same components, wherever the pointer is by then. Components are held by handle, since one may
 * be destroyed between press and release.
 */
#include "platform/input/InputSystem.h"

#include <algorithm>

#include "platform/engine/RunContext.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/input/Camera.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/GameObject.h"

namespace yf {

void InputSystem::SetPointerPosition(Vector2 screenPixels) { queue_.push_back({EventType::Move, screenPixels}); }

void InputSystem::PointerDown() { queue_.push_back({EventType::Down, {}}); }

void InputSystem::PointerUp() { queue_.push_back({EventType::Up, {}}); }

void InputSystem::SetKey(Key key, bool held) {
    // Neither value is a real key, and Process uses the key as an index into keys_.
    if (key == Key::None || key == Key::Count) return;
    queue_.push_back({EventType::Key, {}, key, held});
}

Camera* InputSystem::mainCamera() const {
    // Dropping dead handles first lets the loop below dereference without a null check.
    std::erase_if(cameras_, [](ComponentHandle h) { return h.Get() == nullptr; });
    Camera* first = nullptr;
    for (ComponentHandle h : cameras_) {
        auto* c = static_cast<Camera*>(h.Get());
        if (!c->enabled || !c->gameObject().activeInHierarchy()) continue;
        // A tagged camera wins at once; otherwise the usable one added earliest is taken.
        if (c->gameObject().CompareTag("MainCamera")) return c;
        if (!first) first = c;
    }
    return first;
}

void InputSystem::AddCamera(const Camera& camera) { cameras_.push_back(camera.handle()); }

void InputSystem::Process() {
    wentDown_ = wentUp_ = false;
    // Handlers may feed more input; it waits for the next frame.
    std::vector<Event> events;
    events.swap(queue_);
    for (const Event& e : events) {
        switch (e.type) {
            case EventType::Move:
                pointer_ = e.position;
                break;
            case EventType::Down:
                // A second Down while held is ignored, so it cannot replace the components
                // awaiting their release.
                if (held_) break;
                held_ = true;
                wentDown_ = true;
                Press();
                break;
            case EventType::Up:
                if (!held_) break;
                held_ = false;
                wentUp_ = true;
                Release();
                break;
            case EventType::Key:
                keys_[static_cast<size_t>(e.key)] = e.held;
                break;
        }
    }
}

void InputSystem::Press() {
    // Cleared before the early returns, so a press that hits nothing leaves no old targets for the
    // release.
    pressed_.clear();
    Camera* camera = mainCamera();
    if (!camera) return;
    Ray ray = camera->ScreenPointToRay(pointer_);
    RaycastHit hit;
    if (!run_->physics->Raycast(ray.origin, ray.direction, hit, Physics::kInfinity,
                                 Physics::kDefaultRaycastLayers, QueryTriggerInteraction::Ignore))
        return;
    GameObject* target = hit.object.Get();
    if (!target || target->isDestroying()) return;
    for (auto& c : target->components()) pressed_.push_back(c->handle());
    for (ComponentHandle h : pressed_)
        if (Component* c = h.Get()) c->OnPointerDown();
}

bool InputSystem::HoldsPressOn(ComponentHandle component) const {
    // Already false inside OnPointerUp, because Process clears held_ before it calls Release.
    return held_ && std::find(pressed_.begin(), pressed_.end(), component) != pressed_.end();
}

void InputSystem::Release() {
    std::vector<ComponentHandle> pressed;
    pressed.swap(pressed_);
    for (ComponentHandle h : pressed)
        if (Component* c = h.Get()) c->OnPointerUp();
}

}  // namespace yf
