#pragma once

#include <functional>
#include <optional>
#include <string>

#include "core/GameStatus.h"
#include "core/Singleton.h"
#include "platform/engine/Routine.h"
#include "platform/scene/Event.h"

namespace yf {

// Owns the game state and the level events, sends the analytics reports and reloads the scene on
// a restart. The panels' buttons and the level object call it.
class GameManager : public Singleton<GameManager> {
    YF_COMPONENT(GameManager)
public:
    GameStatus gameStatus = GameStatus::MENU;
    Event OnGameStart;
    Event OnGameSuccess;
    Event OnGameFail;

    // Target frame rate 240, no vertical sync, state MENU.
    void Awake() override;
    // Reports "main menu loaded" (once per scene load).
    void Start() override;
    // A scene with a GameManager needs a UIManager and a button that starts the game where the
    // menu shows it: without one the game waits in the menu for ever.
    void CheckContent(ContentCheck& check) const override;

    // Reports the start; 0.05 s later sets PLAY and raises OnGameStart. No state is checked, so a
    // second call starts the level again.
    void StartGame();
    // Reports the failure, sets FAIL and raises OnGameFail at once; the fail panel follows 1.5 s later.
    void Fail();
    // Reports the completion, sets SUCCESS and raises OnGameSuccess; UIManager::Success 0.25 s later.
    void Success();
    // Both set PLAY and reload scene 0 at the end of the frame.
    void NextLevel();
    void RestartLevel();
    // Calls action once, delay seconds of game time from now; dropped if this component goes first.
    void WaitAndRun(float delay, std::function<void()> action);

private:
    // Arguments by value: they live in the coroutine frame across the wait.
    Routine WaitAndRunRoutine(float delay, std::function<void()> action);
    void Report(std::string name, std::optional<int> arg = std::nullopt);
};

}  // namespace yf
