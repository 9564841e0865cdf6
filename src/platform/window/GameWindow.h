#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/math/Vector2.h"
#include "platform/window/FrameClock.h"
#include "platform/window/FrameStats.h"
#include "platform/window/InputSink.h"
#include "platform/window/LineBatch.h"
#include "platform/window/WindowInput.h"

union SDL_Event;

namespace yf {

class Engine;
class Renderer;
class Window;
class WindowLayer;

struct LoopSettings {
    // Seconds of game time per logic step (the engine's frame duration).
    double step = 1.0 / 240.0;
    // The most logic steps one rendered frame runs; beyond it game time slows down.
    int maxStepsPerFrame = 16;
    // When above 0, every rendered frame runs exactly this many logic steps (none while paused,
    // one for a single step), whatever the clock: 1 for the test mode, 4 (a 60 Hz display's worth)
    // for the benchmark.
    int fixedSteps = 0;
    // The game's screen in pixels, for the whole run; the window letterboxes it.
    Vector2 screenSize{540, 960};
};

// The window's frame loop. Each rendered frame: read the window's events (the window's own keys,
// then each layer, then the game's input), run the logic steps the clock allows, draw the scene
// from the main camera (or a layer's camera) with the layers' world drawing, draw the layers' GUI,
// swap. The logic is one callback, so the window runs the same engine frame the simulator does.
//
// Window keys: Esc pauses, and quits while paused; Space pauses and resumes; `.` runs one logic
// step while paused; + and - double and halve the game speed (0.25x to 4x); F12 saves a PNG.
class GameWindow {
public:
    GameWindow(Engine& engine, Window& window, Renderer& renderer, LoopSettings settings);
    ~GameWindow();

    // Layers get events and draw in the order they were added; they must outlive the loop.
    void AddLayer(WindowLayer& layer) { layers_.push_back(&layer); }
    // Where pointer and keys go (default: straight into the engine's input system).
    void SetInputSink(InputSink& sink) { sink_ = &sink; }

    // One logic step; false ends the loop. Required.
    std::function<bool()> step;
    // At the start of every rendered frame, before its events are read.
    std::function<void()> beforeEvents;
    // After the frame is drawn and before it is shown: the frame can be read here.
    std::function<void()> afterDraw;

    // Runs frames until the window closes, quit is asked for, or `step` says the run is over.
    void Run();
    void RequestQuit() { quit_ = true; }
    bool quitRequested() const { return quit_; }

    FrameClock& clock() { return clock_; }
    const FrameStats& stats() const { return stats_; }
    const ScreenMapping& mapping() const { return mapping_; }
    // The drawn frame as a PNG (call from afterDraw or a layer's DrawGui: before the swap).
    bool SaveScreenshot(const std::string& path);
    // A file name in the current folder that no earlier screenshot took.
    static std::string NextScreenshotName();

private:
    bool WindowKey(const SDL_Event& e);
    void ReadEvents();
    void RunSteps(double realSeconds);
    void Draw();

    Engine& engine_;
    Window& window_;
    Renderer& renderer_;
    LoopSettings settings_;
    FrameClock clock_;
    std::vector<WindowLayer*> layers_;
    std::unique_ptr<EngineInputSink> engineSink_;
    InputSink* sink_;
    WindowInput input_;
    LineBatch batch_;
    ScreenMapping mapping_;
    FrameStats stats_;
    bool quit_ = false;
    bool screenshotAsked_ = false;
};

}  // namespace yf
