#pragma once

#include <span>
#include <string>
#include <string_view>

#include "platform/scene/Component.h"

namespace yf {

class Scene;

// A control on a panel: pressing it calls the UIManager operation named by `action`.
class Button : public Component {
    YF_COMPONENT(Button)
public:
    // Shown on the button; the simulator's scripts press buttons by it ("Start").
    std::string label;
    // "StartGameButton", "RestartLevelButton" or "NextLevelButton".
    std::string action;

    void Reflect(Reflector& r) override;

    // Pressable while enabled and its object is active in the hierarchy: a hidden panel's buttons
    // cannot be pressed.
    bool interactable() const;
    // Calls the action on UIManager::Instance(); false (nothing done) when not interactable, when
    // the action is unknown or when there is no UIManager (shut-down).
    bool Press();

    // The action names a button may carry, for content validation.
    static std::span<const std::string_view> ActionNames();
    static bool IsValidAction(std::string_view name);
    // The first interactable button with this label, in scene order, or nullptr.
    static Button* FindInteractable(const Scene& scene, std::string_view label);
};

}  // namespace yf
