#pragma once

#include <optional>
#include <ostream>
#include <vector>

#include "autoplay/Swipes.h"
#include "platform/math/Vector2.h"
#include "platform/window/FrameStats.h"

namespace yf {
class Engine;
class GameWindow;
}  // namespace yf

namespace yf::app {

class WindowPlayer;

// `play --bench-frames N`: plays by itself (presses Start, swipes the yard's tanks in turn
// whenever the yard is still, restarts after a loss) for N rendered frames and keeps each
// frame's figures; Report prints their distribution.
class BenchDriver {
public:
    BenchDriver(Engine& engine, GameWindow& gameWindow, WindowPlayer& player, int frames);

    // GameWindow::beforeEvents: keeps the last frame's figures, then plays.
    void BeforeEvents();
    // Median and 99th percentile of logic, render and total milliseconds, and the draw calls.
    void Report(std::ostream& out, std::ostream& err) const;

private:
    Engine& engine_;
    GameWindow& gameWindow_;
    WindowPlayer& player_;
    int frames_;
    std::vector<FrameStats> samples_;
    YardWatch watch_;
    std::optional<Vector2> release_;
    size_t nextMove_ = 0;
    bool started_ = false;
};

}  // namespace yf::app
