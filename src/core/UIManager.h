#pragma once

#include <string_view>

#include "core/Singleton.h"
#include "platform/scene/Handle.h"

namespace yf {

// Switches the four panels (at most one shown: every switch hides all first) and carries the
// button handlers that pass the player's choice to GameManager.
class UIManager : public Singleton<UIManager> {
    YF_COMPONENT(UIManager)
public:
    // Panel objects of the scene; shown by activating, hidden by deactivating. A missing panel is
    // skipped.
    ObjectHandle menuPanel;
    ObjectHandle gamePanel;
    ObjectHandle successPanel;
    ObjectHandle failPanel;

    void Reflect(Reflector& r) override;
    // Only the menu panel, whatever the scene had active.
    void Start() override;

    void DisableAllPanels();
    // Shows the game panel, then starts the game.
    void StartGameButton();
    void RestartLevelButton();
    void NextLevelButton();
    void Fail();
    // Changes no panel: nothing in the game shows the success panel.
    void Success();

    // The field name of the first panel active in the hierarchy ("menuPanel", "gamePanel",
    // "successPanel", "failPanel"), or "none".
    std::string_view ActivePanelName() const;

private:
    static void SetShown(ObjectHandle panel, bool shown);
};

}  // namespace yf
