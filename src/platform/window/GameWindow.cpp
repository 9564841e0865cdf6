/*
 * Drives the program frame by frame: events are read first, then the logic steps run, then the
 * scene and GUI are drawn, and the swap comes last. Input therefore reaches the steps of the same
 * frame. The stages share the quit flag, the screen mapping and the statistics; quitting during
 * events or steps leaves the loop before anything more is drawn.
 */
#include "platform/window/GameWindow.h"

#include <chrono>
#include <cstdio>
#include <filesystem>

#include <SDL.h>
#include <backends/imgui_impl_sdl.h>

#include "platform/engine/Engine.h"
#include "platform/input/Camera.h"
#include "platform/input/InputSystem.h"
#include "platform/scene/Scene.h"
#include "platform/window/Renderer.h"
#include "platform/window/Screenshot.h"
#include "platform/window/ViewCamera.h"
#include "platform/window/Window.h"
#include "platform/window/WindowLayer.h"

namespace yf {

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

}  // namespace

// The sink starts as the window's own engine sink, which stays owned here even after SetInputSink
// points elsewhere.
GameWindow::GameWindow(Engine& engine, Window& window, Renderer& renderer, LoopSettings settings)
    : engine_(engine),
      window_(window),
      renderer_(renderer),
      settings_(settings),
      clock_(settings.step, settings.maxStepsPerFrame),
      engineSink_(std::make_unique<EngineInputSink>(engine.input())),
      sink_(engineSink_.get()) {}

GameWindow::~GameWindow() = default;

// Probes numbers from 1 and returns the first unused name, so a deleted file's number is used
// again. The error-code overload keeps a failed lookup from throwing; it counts as not existing
// and ends the search.
std::string GameWindow::NextScreenshotName() {
    std::error_code ec;
    for (int i = 1;; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "yardfront-%03d.png", i);
        if (!std::filesystem::exists(name, ec)) return name;
    }
}

bool GameWindow::SaveScreenshot(const std::string& path) {
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    return window_.ReadPixels(rgba, w, h) && WritePng(path, rgba, w, h);
}

// Returns true when the event is consumed, so neither the layers nor the game see it.
bool GameWindow::WindowKey(const SDL_Event& e) {
    if (e.type != SDL_KEYDOWN && e.type != SDL_KEYUP) return false;
    const SDL_Keycode k = e.key.keysym.sym;
    const bool ours = k == SDLK_ESCAPE || k == SDLK_SPACE || k == SDLK_PERIOD || k == SDLK_PLUS || k == SDLK_EQUALS ||
                      k == SDLK_KP_PLUS || k == SDLK_MINUS || k == SDLK_KP_MINUS || k == SDLK_F12;
    if (!ours) return false;
    // Releases and auto-repeats of the window's keys are swallowed without acting: holding Space
    // toggles the pause once, and the game never gets a release without its press.
    if (e.type == SDL_KEYUP || e.key.repeat) return true;
    switch (k) {
        case SDLK_ESCAPE:
            if (clock_.paused())
                quit_ = true;
            else
                clock_.SetPaused(true);
            break;
        case SDLK_SPACE: clock_.SetPaused(!clock_.paused()); break;
        case SDLK_PERIOD:
            if (clock_.paused()) clock_.StepOnce();
            break;
        case SDLK_MINUS:
        case SDLK_KP_MINUS: clock_.Slower(); break;
        case SDLK_F12: screenshotAsked_ = true; break;
        // What remains here is plus, equals and keypad plus, as the test above let no other key
        // through.
        default: clock_.Faster(); break;
    }
    return true;
}

void GameWindow::ReadEvents() {
    mapping_ = ScreenMapping::Fit(window_.windowSize(), window_.drawableSize(), settings_.screenSize);
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        // The GUI library sees every event first, even those that the window or a layer then
        // takes.
        ImGui_ImplSDL2_ProcessEvent(&e);
        if (e.type == SDL_QUIT ||
            (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE)) {
            quit_ = true;
            continue;
        }
        if (e.type == SDL_WINDOWEVENT) {
            // Refitted at once, so pointer events later in the same queue are mapped with the new
            // window size.
            mapping_ = ScreenMapping::Fit(window_.windowSize(), window_.drawableSize(), settings_.screenSize);
            continue;
        }
        if (WindowKey(e)) continue;
        bool taken = false;
        // The first layer to take the event hides it from later layers and from the game.
        for (WindowLayer* layer : layers_)
            if ((taken = layer->OnEvent(e, mapping_.screenSize))) break;
        if (!taken) input_.Handle(e, mapping_, *sink_);
    }
}

void GameWindow::RunSteps(double realSeconds) {
    int steps = 0;
    if (settings_.fixedSteps > 0)
        steps = clock_.paused() ? clock_.Advance(0) : settings_.fixedSteps;
    else
        steps = clock_.Advance(realSeconds);
    stats_.steps = 0;
    stats_.physicsMs = 0;
    const auto start = Clock::now();
    // The quit flag is tested before each step, so a step that ends the run or requests a quit
    // stops the rest of the frame's steps. That last step still counts in the statistics.
    for (int i = 0; i < steps && !quit_; ++i) {
        if (!step()) quit_ = true;
        ++stats_.steps;
        stats_.physicsMs += engine_.physicsSeconds() * 1000.0;
    }
    stats_.logicMs = MsSince(start);
}

void GameWindow::Draw() {
    const auto start = Clock::now();
    ViewCamera camera;
    // Without a main camera the default view stays; either way, the first layer that overrides it
    // wins.
    if (const Camera* main = engine_.input().mainCamera()) camera = ViewCamera::From(*main);
    for (WindowLayer* layer : layers_)
        if (layer->OverrideCamera(camera)) break;
    batch_.Clear();
    for (WindowLayer* layer : layers_) layer->DrawWorld(batch_, camera);
    renderer_.Render(engine_.scene(), camera, mapping_.drawableSize, mapping_.viewport, batch_);
    window_.BeginGui();
    // The layers see this frame's step count and logic time, but the draw counts and render time
    // of the previous frame, since those are filled in below.
    for (WindowLayer* layer : layers_) layer->DrawGui(stats_, mapping_.screenSize);
    window_.EndGui();
    const Renderer::Stats& r = renderer_.stats();
    stats_.meshDrawCalls = r.meshDrawCalls;
    stats_.drawCalls = r.drawCalls + 1;
    stats_.instances = r.instances;
    stats_.particles = r.particles;
    stats_.objects = static_cast<int>(engine_.scene().objectCount());
    stats_.frame = engine_.frameCount();
    stats_.gameTime = engine_.time();
    stats_.paused = clock_.paused();
    stats_.speed = clock_.speed();
    stats_.renderMs = MsSince(start);
}

void GameWindow::Run() {
    auto last = Clock::now();
    while (!quit_) {
        const auto frameStart = Clock::now();
        // Measured from one frame start to the next, so drawing and waiting in the swap count as
        // time that the logic must catch up on. The first frame measures almost nothing.
        const double real = std::chrono::duration<double>(frameStart - last).count();
        last = frameStart;
        if (beforeEvents) beforeEvents();
        ReadEvents();
        if (quit_) break;
        RunSteps(real);
        if (quit_) break;
        Draw();
        if (afterDraw) afterDraw();
        // Must come before the swap, after which the back buffer's contents are no longer defined.
        if (screenshotAsked_) {
            screenshotAsked_ = false;
            std::string name = NextScreenshotName();
            if (SaveScreenshot(name))
                std::fprintf(stderr, "yardfront play: screenshot %s\n", name.c_str());
            else
                std::fprintf(stderr, "yardfront play: could not write the screenshot %s\n", name.c_str());
        }
        window_.Swap();
        stats_.totalMs = MsSince(frameStart);
    }
}

}  // namespace yf
