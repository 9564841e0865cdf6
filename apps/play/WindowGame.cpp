#include "play/WindowGame.h"

#include <memory>
#include <sstream>

#include "cli/Commands.h"
#include "cli/GameRun.h"
#include "platform/engine/Engine.h"
#include "platform/window/GameWindow.h"
#include "platform/window/Renderer.h"
#include "platform/window/Window.h"
#include "platform/window/editor/EditorView.h"
#include "play/BenchDriver.h"
#include "play/PanelOverlay.h"
#include "play/TestDriver.h"
#include "play/WindowPlayer.h"
#include "sim/GameContent.h"
#include "sim/SimOutput.h"

namespace yf::app {

int PlayInWindow(PlaySettings& settings, std::ostream& out, std::ostream& err) {
    RunSetup& setup = settings.run;
    auto fail = [&](int status, const std::string& message) {
        err << "yardfront play: " << message << '\n';
        return status;
    };
    // Content first: bad content never opens a window.
    GameContent content = LoadGameContent(setup.contentDir);
    if (!content.library) {
        for (const ContentError& fault : content.faults) err << fault.ToString() << '\n';
        return kExitContent;
    }
    if (content.library->sceneNames().empty()) return fail(kExitContent, "the content has no scene");
    const bool bench = settings.benchFrames > 0;
    // The benchmark plays the last template of the list: the levels rise in size and difficulty.
    if (bench) setup.config.startLevel = std::max(0, LevelTemplateCount(*content.library) - 1);
    if (auto fault = CheckStartLevel(setup, content)) return fail(fault->status, fault->message);

    const bool test = settings.testScript || !settings.shots.empty() || settings.exitAfter;
    // The store and the analytics file are checked before a window opens.
    Engine engine;
    if (auto fault = PrepareEngine(setup, content, engine, out, err)) return fail(fault->status, fault->message);

    WindowSettings windowSettings = settings.window;
    if (test || bench) windowSettings.vsync = false;
    std::string why;
    std::unique_ptr<Window> window = Window::Open(windowSettings, &why);
    if (!window)
        return fail(kExitContent, why + "; play needs a desktop session (or xvfb-run -a); yardfront sim runs the game "
                                        "headless, scripts/play falls back to it");
    Renderer renderer;
    if (!renderer.error().empty()) return fail(kExitContent, "the renderer's shaders failed: " + renderer.error());

    // The game's screen keeps the window's first size for the whole run, so a recording names one
    // screen for every pointer position it holds.
    const Vector2 screen = window->drawableSize();
    setup.config.screenSize = screen;
    setup.config.record = setup.recordPath.has_value();

    WindowPlayer player;
    std::ostringstream discard;
    std::ostream& messages = setup.quiet ? static_cast<std::ostream&>(discard) : err;
    SimRunner runner(engine, Script{}, setup.config, messages, nullptr, &player);

    LoopSettings loop;
    loop.step = setup.config.frameDuration;
    loop.screenSize = screen;
    loop.fixedSteps = test ? 1 : bench ? 4 : 0;
    GameWindow gameWindow(engine, *window, renderer, loop);
    gameWindow.SetInputSink(player);
    // The editor view first: while it is open the mouse is its own, and it sees from its camera.
    EditorView editor(engine);
    editor.SetOpen(settings.editor);
    if (!settings.pick.empty()) editor.PickNamed(settings.pick);
    gameWindow.AddLayer(editor);
    PanelOverlay overlay(engine, gameWindow, *window, player);
    gameWindow.AddLayer(overlay);

    std::unique_ptr<TestDriver> driver;
    std::unique_ptr<BenchDriver> benchDriver;
    if (test) {
        driver = std::make_unique<TestDriver>(engine, gameWindow, overlay, player, settings, messages);
        gameWindow.beforeEvents = [&] { driver->BeforeEvents(); };
        gameWindow.afterDraw = [&] { driver->AfterDraw(); };
    } else if (bench) {
        benchDriver = std::make_unique<BenchDriver>(engine, gameWindow, player, settings.benchFrames);
        gameWindow.beforeEvents = [&] { benchDriver->BeforeEvents(); };
    }

    runner.Begin();
    bool ended = false;
    gameWindow.step = [&] {
        ended = !runner.StepFrame();
        return !ended;
    };
    gameWindow.Run();
    if (!ended) runner.Stop("quit");
    // Quit hooks run here, before anything is written.
    SimResult result = runner.Finish();

    // A recording sent to standard output leaves the summary to standard error.
    std::ostream& summary = setup.recordPath && *setup.recordPath == "-" ? err : out;
    if (bench)
        benchDriver->Report(summary, err);
    else
        summary << JsonLine(SummaryJson(result)) << '\n';
    if (setup.recordPath && !WriteRecording(setup, content, result, out))
        return fail(kExitUsage, "--record: writing '" + *setup.recordPath + "' failed");
    if (driver && !driver->ok()) return kExitUsage;
    return kExitOk;
}

}  // namespace yf::app
