/*
 * Shows one panel at a time and forwards button presses to the GameManager. Start, StartGameButton
 * and Fail hide all panels before they show their own, and the restart and next-level handlers
 * leave the panels alone because the scene is reloaded.
 */
#include "core/UIManager.h"

#include "core/GameManager.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Reflector.h"

namespace yf {

void UIManager::Reflect(Reflector& r) {
    r.Field("menuPanel", menuPanel, true);
    r.Field("gamePanel", gamePanel, true);
    // Nothing ever shows it, so a scene may leave it out.
    r.Field("successPanel", successPanel);
    r.Field("failPanel", failPanel, true);
}

void UIManager::Start() {
    DisableAllPanels();
    SetShown(menuPanel, true);
}

void UIManager::DisableAllPanels() {
    SetShown(menuPanel, false);
    SetShown(gamePanel, false);
    SetShown(successPanel, false);
    SetShown(failPanel, false);
}

void UIManager::StartGameButton() {
    DisableAllPanels();
    SetShown(gamePanel, true);
    // The panel is switched first; PLAY follows 0.05 s later. With no GameManager the call is
    // skipped and the game panel stays shown.
    GameManager::WithInstance([](GameManager& gm) { gm.StartGame(); });
}

void UIManager::RestartLevelButton() {
    GameManager::WithInstance([](GameManager& gm) { gm.RestartLevel(); });
}

void UIManager::NextLevelButton() {
    GameManager::WithInstance([](GameManager& gm) { gm.NextLevel(); });
}

void UIManager::Fail() {
    DisableAllPanels();
    SetShown(failPanel, true);
}

void UIManager::Success() {}

std::string_view UIManager::ActivePanelName() const {
    // The order decides the answer if several panels are active, as may happen before Start has
    // run.
    const std::pair<std::string_view, ObjectHandle> panels[] = {
        {"menuPanel", menuPanel}, {"gamePanel", gamePanel}, {"successPanel", successPanel}, {"failPanel", failPanel}};
    for (const auto& [name, handle] : panels) {
        GameObject* o = handle.Get();
        if (o && o->activeInHierarchy()) return name;
    }
    return "none";
}

void UIManager::SetShown(ObjectHandle panel, bool shown) {
    if (GameObject* o = panel.Get()) o->SetActive(shown);
}

}  // namespace yf
