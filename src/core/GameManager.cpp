/*
 * Drives a level from menu to play and on to failure or success. The UI calls StartGame,
 * RestartLevel and NextLevel; Fail and Success set the state, raise their event and call back into
 * the UIManager after a delay. Delays run either as routines of this component or as sequences of
 * the scene's tweens, and that choice decides what ends them early. CheckContent tests beforehand
 * that a scene can leave the menu.
 */
#include "core/GameManager.h"

#include "core/Button.h"
#include "core/UIManager.h"
#include "platform/engine/Analytics.h"
#include "platform/engine/Engine.h"
#include "platform/scene/ContentCheck.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/tween/Tween.h"

namespace yf {

namespace {
constexpr float kStartDelay = 0.05f;
constexpr float kFailPanelDelay = 1.5f;
constexpr float kSuccessDelay = 0.25f;
// Levels are not numbered in the reports: the level-started report always carries 0.
constexpr int kReportedLevel = 0;
}  // namespace

void GameManager::Awake() {
    Engine& engine = gameObject().scene().engine();
    engine.targetFrameRate = 240;
    engine.vSyncCount = 0;
    gameStatus = GameStatus::MENU;
}

void GameManager::Start() { Report("main menu loaded"); }

void GameManager::StartGame() {
    Report("gameplay started");
    Report("level started", kReportedLevel);
    // Both reports go out before the wait, so during these 0.05 s the state is still the old one.
    // The lambda may capture this because the routine is dropped when the component goes.
    StartRoutine(WaitAndRunRoutine(kStartDelay, [this] {
        gameStatus = GameStatus::PLAY;
        OnGameStart.Invoke();
    }));
}

void GameManager::Fail() {
    Report("level failed");
    // The timer is owned by the tween library; it goes only with the scene.
    tween::NewSequence(scene().tweens()).AppendInterval(kFailPanelDelay).OnComplete([] {
        UIManager::WithInstance([](UIManager& ui) { ui.Fail(); });
    });
    // Set before the event is raised, so that listeners already read FAIL.
    gameStatus = GameStatus::FAIL;
    OnGameFail.Invoke();
}

void GameManager::Success() {
    Report("level completed");
    // Unlike the timer in Fail, this wait belongs to the component and ends with it.
    StartRoutine(WaitAndRunRoutine(kSuccessDelay, [] {
        UIManager::WithInstance([](UIManager& ui) { ui.Success(); });
    }));
    gameStatus = GameStatus::SUCCESS;
    OnGameSuccess.Invoke();
}

void GameManager::NextLevel() {
    // Changes this manager only; one that wakes in the reloaded scene sets MENU in Awake.
    gameStatus = GameStatus::PLAY;
    gameObject().scene().engine().LoadScene(0);
}

void GameManager::RestartLevel() {
    gameStatus = GameStatus::PLAY;
    gameObject().scene().engine().LoadScene(0);
}

void GameManager::WaitAndRun(float delay, std::function<void()> action) {
    StartRoutine(WaitAndRunRoutine(delay, std::move(action)));
}

Routine GameManager::WaitAndRunRoutine(float delay, std::function<void()> action) {
    co_await WaitSeconds(delay);
    // An empty std::function would throw when called, so it is skipped.
    if (action) action();
}

void GameManager::Report(std::string name, std::optional<int> arg) {
    Engine& engine = gameObject().scene().engine();
    engine.analytics().Send(engine.time(), std::move(name), arg);
}

void GameManager::CheckContent(ContentCheck& check) const {
    // A template checked alone may hold the managers of a scene; the scene that places it decides.
    if (!check.checkingScene()) return;
    const UIManager* ui = nullptr;
    check.scene().ForEachObject([&](GameObject& o) {
        if (!ui) ui = o.GetComponent<UIManager>();
    });
    if (!ui) {
        check.Invalid("", "the scene has no UIManager: no button could start the game");
        return;
    }
    // The menu shows its own panel and hides the other three.
    auto shownWithMenu = [&](const GameObject& o) {
        // An unset panel contains nothing, so a scene without a success panel passes through here
        // normally.
        auto under = [&](ObjectHandle panel) {
            const GameObject* p = panel.Get();
            return p && o.transform().IsChildOf(p->transform());
        };
        // Asked first, so a button under the menu counts even if another panel also contains it. A
        // button under none of the four panels counts too, since no panel switch hides it.
        if (under(ui->menuPanel)) return true;
        return !under(ui->gamePanel) && !under(ui->successPanel) && !under(ui->failPanel);
    };
    bool startable = false;
    check.scene().ForEachObject([&](GameObject& o) {
        // Only the enabled flag is tested, not whether the object is active now, because Start
        // shows the menu panel later.
        for (const Button* b : o.GetComponents<Button>())
            if (b->enabled && b->action == "StartGameButton" && shownWithMenu(o)) startable = true;
    });
    if (!startable)
        check.Invalid("", "the scene has no button with action \"StartGameButton\" that the menu shows: the game "
                          "could never start");
}

}  // namespace yf
