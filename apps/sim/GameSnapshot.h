#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "sim/LevelView.h"
#include "core/GameStatus.h"
#include "platform/math/Vector3.h"

namespace yf {
class Engine;
}

namespace yf::app {

// What the simulator reads of the running game after a frame.
struct GameSnapshot {
    // The GameManager's state; empty when the scene has no GameManager.
    std::optional<GameStatus> gameStatus;
    // The UIManager field of the panel shown, or "none".
    std::string panel = "none";
    // Levels won in this run, over scene loads.
    int levelsWon = 0;
    // Index in the content's level list of the current level's template.
    int levelIndex = 0;
    size_t objects = 0;
    // The main camera's world position; none without a camera.
    std::optional<Vector3> camera;
    // The current level; `present` is false without a LevelController.
    LevelView level;

    // The GameStatus name, or "none" without a GameManager.
    std::string statusName() const;

    // Looks the managers up without making them (the singletons' accessor would add one).
    static GameSnapshot Take(Engine& engine);
};

// The snapshot of one frame, taken the first time something reads it: a frame that neither the
// trace, a stop condition nor a player reads costs no walk of the level.
class LazySnapshot {
public:
    explicit LazySnapshot(Engine& engine) : engine_(engine) {}
    const GameSnapshot& get() {
        if (!game_) game_ = GameSnapshot::Take(engine_);
        return *game_;
    }

private:
    Engine& engine_;
    std::optional<GameSnapshot> game_;
};

}  // namespace yf::app
