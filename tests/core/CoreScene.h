#pragma once

#include <optional>
#include <string>
#include <vector>

#include "SceneTestContext.h"
#include "core/Button.h"
#include "core/CameraManager.h"
#include "core/GameManager.h"
#include "core/Text.h"
#include "core/UIManager.h"
#include "platform/engine/Analytics.h"

namespace yf::test {

// The game scene's managers and panels, built in code. Every panel starts active so the set-up's
// hiding shows. The fail panel carries both the restart and the next-level button.
inline void BuildCoreScene(Scene& s) {
    s.CreateObject("GameManager").AddComponent<GameManager>();

    GameObject& canvas = s.CreateObject("Canvas");
    auto panel = [&](const char* name) -> GameObject& { return s.CreateObject(name, &canvas); };
    auto button = [&](GameObject& parent, const char* label, const char* action) {
        Button& b = s.CreateObject(std::string(label) + "Button", &parent).AddComponent<Button>();
        b.label = label;
        b.action = action;
    };
    GameObject& menu = panel("MenuPanel");
    button(menu, "Start", "StartGameButton");
    GameObject& game = panel("GamePanel");
    s.CreateObject("Level", &game).AddComponent<Text>().binding = "levelNumber";
    GameObject& success = panel("SuccessPanel");
    GameObject& fail = panel("FailPanel");
    button(fail, "Restart", "RestartLevelButton");
    button(fail, "Next", "NextLevelButton");

    UIManager& ui = s.CreateObject("UIManager").AddComponent<UIManager>();
    ui.menuPanel = menu.handle();
    ui.gamePanel = game.handle();
    ui.successPanel = success.handle();
    ui.failPanel = fail.handle();

    GameObject& target = s.CreateObject("CameraTarget");
    s.CreateObject("CameraManager").AddComponent<CameraManager>().cameraTarget = target.handle();
}

// A headless run whose scene 0 is the core scene, loaded and not yet started.
class CoreSceneTest : public ::testing::Test {
protected:
    CoreSceneTest() {
        ctx.engine.AddScene("Game", BuildCoreScene);
        ctx.engine.LoadSceneNow(0);
    }

    GameManager& gm() { return *ctx.scene().FindObjectOfType<GameManager>(); }
    UIManager& ui() { return *ctx.scene().FindObjectOfType<UIManager>(); }
    // The panel fields whose objects are active, in field order.
    std::vector<std::string> ShownPanels() {
        std::vector<std::string> shown;
        UIManager& u = ui();
        const std::pair<const char*, ObjectHandle> panels[] = {
            {"menuPanel", u.menuPanel}, {"gamePanel", u.gamePanel}, {"successPanel", u.successPanel},
            {"failPanel", u.failPanel}};
        for (auto& [name, h] : panels)
            if (h.Get() && h.Get()->activeSelf()) shown.push_back(name);
        return shown;
    }
    bool Press(const std::string& label) {
        Button* b = Button::FindInteractable(ctx.scene(), label);
        return b && b->Press();
    }
    const std::vector<Analytics::Report>& reports() { return ctx.engine.analytics().reports(); }

    SceneTestContext ctx;
};

}  // namespace yf::test
