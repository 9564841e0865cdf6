#include "core/GameManager.h"

#include "core/UIManager.h"
#include "platform/engine/Analytics.h"
#include "platform/engine/Engine.h"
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
    StartRoutine(WaitAndRunRoutine(kStartDelay, [this] {
        gameStatus = GameStatus::PLAY;
        OnGameStart.Invoke();
    }));
}

void GameManager::Fail() {
    Report("level failed");
    // The timer is owned by the tween library; it goes only with the scene.
    tween::NewSequence().AppendInterval(kFailPanelDelay).OnComplete([] {
        UIManager::WithInstance([](UIManager& ui) { ui.Fail(); });
    });
    gameStatus = GameStatus::FAIL;
    OnGameFail.Invoke();
}

void GameManager::Success() {
    Report("level completed");
    StartRoutine(WaitAndRunRoutine(kSuccessDelay, [] {
        UIManager::WithInstance([](UIManager& ui) { ui.Success(); });
    }));
    gameStatus = GameStatus::SUCCESS;
    OnGameSuccess.Invoke();
}

void GameManager::NextLevel() {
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
    if (action) action();
}

void GameManager::Report(std::string name, std::optional<int> arg) {
    Engine& engine = gameObject().scene().engine();
    engine.analytics().Send(engine.time(), std::move(name), arg);
}

}  // namespace yf
