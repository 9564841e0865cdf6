/*
 * Turns a button's action name into a call on the UIManager. Press looks the name up in one table
 * and takes the member function at the same index in a second one, while IsValidAction and
 * ActionNames use the name table alone. FindInteractable picks a button by its label and applies
 * the same interactable test as Press.
 */
#include "core/Button.h"

#include <array>

#include "core/UIManager.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Reflector.h"
#include "platform/scene/Scene.h"

namespace yf {

namespace {
constexpr std::array<std::string_view, 3> kActionNames = {"StartGameButton", "RestartLevelButton",
                                                          "NextLevelButton"};
using Operation = void (UIManager::*)();
constexpr std::array<Operation, 3> kOperations = {&UIManager::StartGameButton, &UIManager::RestartLevelButton,
                                                  &UIManager::NextLevelButton};
// Catches a missing entry but not a wrong order: entry i of both tables must belong to the same
// action.
static_assert(kActionNames.size() == kOperations.size());
}  // namespace

void Button::Reflect(Reflector& r) {
    r.Field("label", label);
    r.Field("action", action, true);
}

bool Button::interactable() const { return enabled && gameObject().activeInHierarchy(); }

bool Button::Press() {
    if (!interactable()) return false;
    for (size_t i = 0; i < kActionNames.size(); ++i) {
        if (kActionNames[i] != action) continue;
        Operation op = kOperations[i];
        return UIManager::WithInstance([op](UIManager& ui) { (ui.*op)(); });
    }
    return false;
}

std::span<const std::string_view> Button::ActionNames() { return kActionNames; }

bool Button::IsValidAction(std::string_view name) {
    for (std::string_view n : kActionNames)
        if (n == name) return true;
    return false;
}

Button* Button::FindInteractable(const Scene& scene, std::string_view label) {
    Button* found = nullptr;
    scene.ForEachObject([&](GameObject& o) {
        // The visit runs on through the remaining objects, so this keeps the first match.
        if (found) return;
        for (Button* b : o.GetComponents<Button>()) {
            if (b->label == label && b->interactable()) {
                found = b;
                return;
            }
        }
    });
    return found;
}

}  // namespace yf
