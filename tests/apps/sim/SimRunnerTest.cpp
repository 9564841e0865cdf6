#include "sim/SimRunner.h"

#include <gtest/gtest.h>

#include "sim/Recording.h"
#include "sim/Replayer.h"

#include <sstream>

#include "sim/SimOutput.h"
#include "core/Button.h"
#include "core/GameManager.h"
#include "core/UIManager.h"
#include "platform/engine/Engine.h"
#include "platform/input/Camera.h"
#include "platform/input/InputSystem.h"
#include "platform/physics/BoxCollider.h"
#include "platform/scene/Scene.h"

namespace yf::app {
namespace {

// Fails the game a set time after it starts playing, in the first scene load only, so a restart
// leads to a level that keeps running.
class FailAfterStart : public Component {
    YF_COMPONENT(FailAfterStart)
public:
    float delay = 0.3f;
    void Update() override {
        Engine& engine = gameObject().scene().engine();
        GameManager* gm = GameManager::Instance();
        if (failed || engine.sceneLoads() != 1 || !gm || gm->gameStatus != GameStatus::PLAY) return;
        if (playingSince < 0) playingSince = engine.time();
        if (engine.time() - playingSince < delay) return;
        gm->Fail();
        failed = true;
    }

private:
    double playingSince = -1;
    // The restart button sets PLAY again in the frame before the reload.
    bool failed = false;
};

// The game's managers and four panels, each with the button the game's content gives it.
void BuildMenuScene(Scene& s, bool withFailer) {
    GameObject& managers = s.CreateObject("Managers");
    managers.AddComponent<GameManager>();
    UIManager& ui = managers.AddComponent<UIManager>();
    auto panel = [&s](const char* name, const char* label, const char* action) {
        GameObject& p = s.CreateObject(name);
        if (label) {
            Button& b = s.CreateObject(std::string(label) + " button", &p).AddComponent<Button>();
            b.label = label;
            b.action = action;
        }
        return p.handle();
    };
    ui.menuPanel = panel("MenuPanel", "Start", "StartGameButton");
    ui.gamePanel = panel("GamePanel", nullptr, nullptr);
    ui.successPanel = panel("SuccessPanel", "Next level", "NextLevelButton");
    ui.failPanel = panel("FailPanel", "Restart", "RestartLevelButton");
    if (withFailer) s.CreateObject("Failer").AddComponent<FailAfterStart>();
}

struct SimRun {
    SimResult result;
    std::string summary;
    std::string trace;
    std::string messages;
};

SimRun Simulate(const std::string& scriptText, SimConfig config = {}, bool withFailer = false) {
    ScriptParse parse = ParseScript(scriptText);
    EXPECT_TRUE(parse.errors.empty());
    Engine engine;
    engine.AddScene("Menu", [withFailer](Scene& s) { BuildMenuScene(s, withFailer); });
    std::ostringstream trace, messages;
    SimRun run;
    run.result = SimRunner(engine, parse.script, config, messages, &trace).Run();
    run.summary = SummaryJson(run.result).dump();
    run.trace = trace.str();
    run.messages = messages.str();
    return run;
}

std::vector<std::string> ReportNames(const SimResult& r) {
    std::vector<std::string> names;
    for (const auto& report : r.reports) names.push_back(report.report);
    return names;
}

TEST(SimRunner, PressStartPlaysTheGame) {
    SimRun run = Simulate("0.2 press Start\n1 quit\n");
    EXPECT_EQ(run.result.game.statusName(), "PLAY");
    EXPECT_EQ(run.result.game.panel, "gamePanel");
    EXPECT_EQ(run.result.stoppedBy, "quit");
    EXPECT_EQ(run.messages, "");
    ASSERT_EQ(ReportNames(run.result),
              (std::vector<std::string>{"main menu loaded", "gameplay started", "level started"}));
    const auto& reports = run.result.reports;
    EXPECT_EQ(reports[0].t, 0.0);
    // The press lands in the first frame at or after 0.2 s.
    float dt = 1.0f / 240.0f;
    EXPECT_GE(reports[1].t, 0.2);
    EXPECT_LT(reports[1].t, 0.2 + dt);
    EXPECT_EQ(reports[2].arg, 0);
    EXPECT_EQ(run.result.frames, 241u);  // frames 0..240; the quit is due in frame 240 (t = 1)

    EXPECT_EQ(run.summary.rfind(R"({"status":"PLAY","panel":"gamePanel","time":)", 0), 0u) << run.summary;
    EXPECT_NE(run.summary.find(R"({"t":0.0,"report":"main menu loaded"})"), std::string::npos) << run.summary;
    EXPECT_NE(run.summary.find(R"("report":"level started","arg":0})"), std::string::npos) << run.summary;
}

TEST(SimRunner, SameSeedAndScriptGiveTheSameBytes) {
    SimConfig config;
    config.seed = 7;
    const char* script = "0.1 press Start\n2 press Restart\n2.5 press Start\n2.7 quit\n";
    SimRun a = Simulate(script, config, true);
    SimRun b = Simulate(script, config, true);
    EXPECT_EQ(a.summary, b.summary);
    EXPECT_EQ(a.trace, b.trace);
    EXPECT_FALSE(a.trace.empty());
}

TEST(SimRunner, ScriptTimeRunsOnAcrossSceneReloads) {
    SimRun run = Simulate("0.1 press Start\n2 press Restart\n2.5 press Start\n2.7 quit\n", {}, true);
    EXPECT_EQ(run.messages, "");
    EXPECT_EQ(ReportNames(run.result),
              (std::vector<std::string>{"main menu loaded", "gameplay started", "level started", "level failed",
                                        "main menu loaded", "gameplay started", "level started"}));
    const auto& reports = run.result.reports;
    EXPECT_NEAR(reports[3].t, 0.1 + 0.05 + 0.3, 0.02);
    // The new scene's first frame follows the restart's frame; the next press keeps its own time.
    EXPECT_NEAR(reports[4].t, 2.0, 0.01);
    EXPECT_NEAR(reports[5].t, 2.5, 0.01);
    EXPECT_EQ(run.result.game.statusName(), "PLAY");
    EXPECT_EQ(run.result.game.panel, "gamePanel");
}

TEST(SimRunner, UntilStopsAtTheFirstFrameTheConditionHolds) {
    SimConfig config;
    config.until = StopCondition::Parse("lost", nullptr);
    SimRun lost = Simulate("0.1 press Start\n", config, true);
    EXPECT_EQ(lost.result.stoppedBy, "until");
    EXPECT_EQ(lost.result.game.statusName(), "FAIL");
    // The fail panel follows 1.5 s after the failure.
    EXPECT_EQ(lost.result.game.panel, "gamePanel");
    EXPECT_NEAR(lost.result.time, 0.1 + 0.05 + 0.3, 0.02);

    config.until.reset();
    config.seconds = 2.5;
    EXPECT_EQ(Simulate("0.1 press Start\n", config, true).result.game.panel, "failPanel");
}

TEST(SimRunner, WaitHoldsLaterActionsUntilItsConditionHolds) {
    SimRun run = Simulate("0 press Start\n0 wait status:PLAY\n0 quit\n");
    EXPECT_EQ(run.result.game.statusName(), "PLAY");
    // PLAY comes 0.05 s after the press; the quit runs in the next frame's input phase.
    EXPECT_NEAR(run.result.time, 0.05, 3.0 / 240);
    EXPECT_GT(run.result.time, 0.05);

    // Waiting on panels walks through a loss and a restart without knowing any delay.
    SimRun restart = Simulate(
        "0.1 press Start\n"
        "0.1 wait panel:failPanel\n"
        "0.1 press Restart\n"
        "0.1 wait panel:menuPanel\n"
        "0.1 press Start\n"
        "0.1 wait status:PLAY\n"
        "0.1 quit\n",
        {}, true);
    EXPECT_EQ(restart.messages, "");
    EXPECT_EQ(ReportNames(restart.result),
              (std::vector<std::string>{"main menu loaded", "gameplay started", "level started", "level failed",
                                        "main menu loaded", "gameplay started", "level started"}));
    EXPECT_NEAR(restart.result.reports[4].t, 0.45 + 1.5, 0.02);
    EXPECT_EQ(restart.result.game.statusName(), "PLAY");
    EXPECT_EQ(restart.result.stoppedBy, "quit");
}

TEST(SimRunner, WaitSecondsCountsFromTheFrameItIsReached) {
    // The second wait is reached when PLAY comes, 0.05 s after the press.
    SimRun run = Simulate("0 press Start\n0 wait status:PLAY\n0 wait 0.5\n0.1 quit\n");
    EXPECT_EQ(run.messages, "");
    EXPECT_NEAR(run.result.time, 0.55, 3.0 / 240);
    EXPECT_GT(run.result.time, 0.55);
    EXPECT_NE(run.trace.find(R"("event":"wait","line":3,"seconds":0.5,"done":true)"), std::string::npos) << run.trace;
}

TEST(SimRunner, StopsAtSecondsOrAtTheDefaultMinute) {
    SimConfig config;
    config.seconds = 1.0;
    SimRun timed = Simulate("", config);
    EXPECT_EQ(timed.result.frames, 240u);
    EXPECT_EQ(timed.result.stoppedBy, "seconds");
    EXPECT_EQ(PrintedTime(timed.result.time), 1.0);

    SimRun idle = Simulate("");
    EXPECT_EQ(idle.result.frames, 60u * 240u);
    EXPECT_EQ(idle.result.game.statusName(), "MENU");
    EXPECT_EQ(idle.result.game.panel, "menuPanel");
}

TEST(SimRunner, ProblemsWhileRunningNameTheLineAndTheRunGoesOn) {
    SimRun run = Simulate(
        "0.1 press Restart\n"
        "0.2 swipe Tank_1 0 0.2\n"
        "0.3 press Start\n"
        "0.3 up 0.5 0.5\n"
        "0.4 wait lost\n"
        "0.5 quit\n");
    EXPECT_NE(run.messages.find("script:1: press: no interactable button labelled \"Restart\""), std::string::npos)
        << run.messages;
    EXPECT_NE(run.messages.find("script:2: swipe: no camera to aim with"), std::string::npos) << run.messages;
    EXPECT_NE(run.messages.find("script:4: up: the pointer is not down"), std::string::npos) << run.messages;
    EXPECT_NE(run.messages.find("script:5: wait: lost still did not hold (nor the 1 line after it): the run ended at "),
              std::string::npos)
        << run.messages;
    // The press after the failed one still starts the game; the stuck wait ends at the backstop.
    EXPECT_EQ(run.result.game.statusName(), "PLAY");
    EXPECT_EQ(run.result.stoppedBy, "seconds");
}

// Where the pointer was, in viewport terms, and in which frame, for each pointer call; and the
// frames in which the key L was held.
class InputSpy : public Component {
    YF_COMPONENT(InputSpy)
public:
    struct Call {
        uint64_t frame;
        Vector3 viewport;
    };
    std::vector<Call> downs, ups;
    std::vector<uint64_t> keyFrames;

    void OnPointerDown() override { downs.push_back(Now()); }
    void OnPointerUp() override { ups.push_back(Now()); }
    void Update() override {
        if (gameObject().scene().engine().input().GetKey(Key::L)) keyFrames.push_back(Now().frame);
    }

private:
    Call Now() const {
        Engine& e = gameObject().scene().engine();
        return {e.frameCount(), Camera::main(e.scene())->ScreenToViewportPoint(e.input().pointerPosition())};
    }
};

TEST(SimRunner, SwipesPointerAndKeysReachTheGameInTheirFrames) {
    Engine engine;
    engine.AddScene("Yard", [](Scene& s) {
        GameObject& cam = s.CreateObject("Main Camera");
        cam.SetTag("MainCamera");
        cam.transform().SetPosition({0, 0, -10});
        cam.AddComponent<Camera>();
        // An object of the same name off screen comes first, as a level clone waiting behind would.
        s.CreateObject("Tank_1").transform().SetPosition({0, 0, -20});
        GameObject& tank = s.CreateObject("Tank_1");
        tank.AddComponent<BoxCollider>();
        tank.AddComponent<InputSpy>();
    });
    ScriptParse parse = ParseScript(
        "0.1 swipe Tank_1 0 0.2\n"
        "0.2 down 0.5 0.5\n"
        "0.2 up 0.9 0.1\n"
        "0.3 down 0.1 0.1\n"
        "0.3 up 0.1 0.1\n"
        "0.5 hold L 0.1\n"
        "1 quit\n");
    ASSERT_TRUE(parse.errors.empty());
    std::ostringstream messages;
    SimRunner(engine, parse.script, {}, messages).Run();
    EXPECT_EQ(messages.str(), "");
    InputSpy* spy = engine.scene().FindObjectOfType<InputSpy>();
    ASSERT_NE(spy, nullptr);

    // The swipe presses in the frame of 0.1 s and releases in the next, the delta away; down and up
    // in one frame still arrive in order; the press beside the tank reaches nothing.
    ASSERT_EQ(spy->downs.size(), 2u);
    ASSERT_EQ(spy->ups.size(), 2u);
    EXPECT_EQ(spy->downs[0].frame, 24u);
    EXPECT_EQ(spy->ups[0].frame, 25u);
    EXPECT_NEAR(spy->downs[0].viewport.x, 0.5f, 1e-5f);
    EXPECT_NEAR(spy->downs[0].viewport.y, 0.5f, 1e-5f);
    EXPECT_NEAR(spy->ups[0].viewport.x, 0.5f, 1e-5f);
    EXPECT_NEAR(spy->ups[0].viewport.y, 0.7f, 1e-5f);
    EXPECT_EQ(spy->downs[1].frame, 48u);
    EXPECT_EQ(spy->ups[1].frame, 48u);
    EXPECT_NEAR(spy->ups[1].viewport.x, 0.9f, 1e-5f);

    // Held from the frame of 0.5 s for 0.1 s of frames.
    ASSERT_FALSE(spy->keyFrames.empty());
    EXPECT_EQ(spy->keyFrames.front(), 120u);
    EXPECT_EQ(spy->keyFrames.back(), 143u);
    EXPECT_EQ(spy->keyFrames.size(), 24u);
}

// A recording keeps the input with its frames; replaying it feeds the same calls, so the trace
// and the state hash come out the same and the game sees the same pointer and keys.
TEST(SimRunner, RecordedRunReplaysToTheSameTrace) {
    auto build = [](Engine& engine) {
        engine.AddScene("Yard", [](Scene& s) {
            BuildMenuScene(s, true);
            GameObject& cam = s.CreateObject("Main Camera");
            cam.SetTag("MainCamera");
            cam.transform().SetPosition({0, 0, -10});
            cam.AddComponent<Camera>();
            GameObject& tank = s.CreateObject("Tank_1");
            tank.AddComponent<BoxCollider>();
            tank.AddComponent<InputSpy>();
        });
    };
    ScriptParse parse = ParseScript(
        "0.1 press Start\n"
        "0.2 swipe Tank_1 0.1 -0.2\n"
        "0.3 down 0.5 0.5\n"
        "0.4 up 0.8 0.1\n"
        "0.5 hold L 0.2\n"
        "0.6 press Nothing\n"
        "1 quit\n");
    ASSERT_TRUE(parse.errors.empty());
    SimConfig config;
    config.seed = 5;
    config.frameDuration = 1.0f / 100.0f;
    config.record = true;

    Engine recorded;
    build(recorded);
    std::ostringstream traceA, messages;
    SimResult a = SimRunner(recorded, parse.script, config, messages, &traceA).Run();
    InputSpy* spyA = recorded.scene().FindObjectOfType<InputSpy>();
    ASSERT_NE(spyA, nullptr);
    std::vector<InputSpy::Call> downsA = spyA->downs;
    ASSERT_EQ(downsA.size(), 2u);

    // Through the file format, as --record and --replay go.
    Recording rec;
    rec.seed = config.seed;
    rec.frameDuration = config.frameDuration;
    rec.groups = a.input;
    rec.frames = a.frames;
    rec.stoppedBy = a.stoppedBy;
    rec.stateHash = a.stateHash;
    RecordingParse parsed = ParseRecording(rec.ToText());
    ASSERT_TRUE(parsed.errors.empty()) << parsed.errors[0].line << ": " << parsed.errors[0].message;

    Engine replayed;
    build(replayed);
    SimConfig again;
    again.seed = parsed.recording.seed;
    again.frameDuration = parsed.recording.frameDuration;
    Replayer replayer(parsed.recording);
    std::ostringstream traceB;
    SimResult b = SimRunner(replayed, Script{}, again, messages, &traceB, &replayer).Run();

    EXPECT_EQ(traceB.str(), traceA.str());
    EXPECT_EQ(b.stateHash, a.stateHash);
    EXPECT_EQ(b.frames, a.frames);
    EXPECT_EQ(b.stoppedBy, "quit");
    InputSpy* spyB = replayed.scene().FindObjectOfType<InputSpy>();
    ASSERT_NE(spyB, nullptr);
    ASSERT_EQ(spyB->downs.size(), downsA.size());
    for (size_t i = 0; i < downsA.size(); ++i) {
        EXPECT_EQ(spyB->downs[i].frame, downsA[i].frame);
        EXPECT_EQ(spyB->downs[i].viewport, downsA[i].viewport);
    }
    EXPECT_EQ(ReportNames(b), ReportNames(a));

    // A replay that misses the press on Start goes another way, and the hash tells.
    Recording cut = parsed.recording;
    cut.groups.erase(cut.groups.begin());
    Engine other;
    build(other);
    Replayer cutReplayer(cut);
    EXPECT_NE(SimRunner(other, Script{}, again, messages, nullptr, &cutReplayer).Run().stateHash, a.stateHash);
}

TEST(SimRunner, TraceHasAFrameLineAndEventLinesInOrder) {
    SimConfig config;
    config.seconds = 0.21;
    SimRun run = Simulate("0.2 press Start\n", config);
    std::istringstream lines(run.trace);
    std::string line;
    std::vector<std::string> all;
    while (std::getline(lines, line)) all.push_back(line);
    ASSERT_EQ(all.size(), 51u + 4u);  // 51 frames, the press and three reports
    EXPECT_EQ(all[0], R"({"frame":0,"t":0.0,"report":"main menu loaded"})");
    EXPECT_EQ(all[1], R"({"frame":0,"t":0.0,"status":"MENU","panel":"menuPanel","objects":8,"camera":null})");
    EXPECT_EQ(all[49], R"({"frame":48,"t":0.2,"event":"press","line":1,"label":"Start","done":true})");
    EXPECT_EQ(all[50], R"({"frame":48,"t":0.2,"report":"gameplay started"})");
    EXPECT_EQ(all[52], R"({"frame":48,"t":0.2,"status":"MENU","panel":"gamePanel","objects":8,"camera":null})");
}

}  // namespace
}  // namespace yf::app
