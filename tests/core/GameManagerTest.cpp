/*
 * Checks the game flow from menu to play, fail or success and back to the menu through a scene
 * reload. Button presses go through the UIManager, which changes panels at once and has the
 * GameManager change the status, while direct calls to Fail and Success stand for the end of a
 * level. Delays run on engine time, so tests step to just before and just after each one. Reports,
 * events and panels are read between steps. A reload replaces the managers, so gm() and ui() look
 * them up again on each call.
 */
#include <gtest/gtest.h>

#include "CoreScene.h"

namespace yf::test {
namespace {

using GameFlow = CoreSceneTest;
using Strings = std::vector<std::string>;

TEST(GameStatus, ValuesAndNames) {
    struct Case {
        GameStatus status;
        int32_t value;
        const char* name;
    };
    for (Case c : {Case{GameStatus::MENU, 0, "MENU"}, Case{GameStatus::PLAY, 1, "PLAY"},
                   Case{GameStatus::FAIL, 2, "FAIL"}, Case{GameStatus::SUCCESS, 3, "SUCCESS"}}) {
        EXPECT_EQ(static_cast<int32_t>(c.status), c.value);
        EXPECT_EQ(GameStatusName(c.status), c.name);
        EXPECT_EQ(ParseGameStatus(c.name), c.status);
    }
    static_assert(sizeof(GameStatus) == sizeof(int32_t));
    // Parsing is case-sensitive, and a name that does not match gives an empty optional.
    EXPECT_EQ(ParseGameStatus("Play"), std::nullopt);
}

TEST_F(GameFlow, SceneLoadSetsTheFrameRateAndShowsOnlyTheMenu) {
    // These are read before any frame has run, so loading the scene must already have set them;
    // the panels are read one frame later.
    EXPECT_EQ(ctx.engine.targetFrameRate, 240);
    EXPECT_EQ(ctx.engine.vSyncCount, 0);
    EXPECT_EQ(gm().gameStatus, GameStatus::MENU);
    ctx.StepFrames(1);
    EXPECT_EQ(ShownPanels(), Strings{"menuPanel"});
    EXPECT_EQ(ui().ActivePanelName(), "menuPanel");
}

TEST_F(GameFlow, StartButtonShowsTheGamePanelAndStartsPlay50msLater) {
    int starts = 0;
    gm().OnGameStart += [&] { ++starts; };
    ctx.StepFrames(1);

    ASSERT_TRUE(Press("Start"));
    EXPECT_EQ(ShownPanels(), Strings{"gamePanel"});
    EXPECT_EQ(gm().gameStatus, GameStatus::MENU);
    EXPECT_EQ(starts, 0);

    // 0.045 s falls short of the 0.05 s delay, and the next step brings the total to 0.055 s, just
    // past it.
    ctx.Step(0.045);
    EXPECT_EQ(gm().gameStatus, GameStatus::MENU);
    EXPECT_EQ(starts, 0);
    ctx.Step(0.01);
    EXPECT_EQ(gm().gameStatus, GameStatus::PLAY);
    EXPECT_EQ(starts, 1);
    ctx.Step(1.0);
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(Button::FindInteractable(ctx.scene(), "Start"), nullptr) << "the menu is hidden";
}

TEST_F(GameFlow, ReportsComeInOrderWithTheirArgumentsInEverySceneLoad) {
    ctx.StepFrames(1);
    ctx.Step(0.5);
    const double pressedAt = ctx.engine.time();
    ASSERT_TRUE(Press("Start"));
    ctx.Step(0.5);
    gm().Success();
    gm().Fail();
    // Longer than the 1.5 s wait for the fail panel, which holds the Restart button pressed next.
    ctx.Step(2.0);
    ASSERT_TRUE(Press("Restart"));
    // The load happens at the end of the first frame; the second frame starts the new scene and
    // sends its menu report.
    ctx.StepFrames(2);
    ASSERT_TRUE(Press("Start"));

    struct Expected {
        const char* report;
        std::optional<int> arg;
    };
    const Expected expected[] = {{"main menu loaded", {}}, {"gameplay started", {}}, {"level started", 0},
                                 {"level completed", {}},  {"level failed", {}},     {"main menu loaded", {}},
                                 {"gameplay started", {}}, {"level started", 0}};
    // The loop below indexes reports() by the expected count, so a wrong size has to end the test
    // here.
    ASSERT_EQ(reports().size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(reports()[i].report, expected[i].report) << i;
        EXPECT_EQ(reports()[i].arg, expected[i].arg) << i;
    }
    EXPECT_DOUBLE_EQ(reports()[0].t, 0.0);
    EXPECT_DOUBLE_EQ(reports()[1].t, pressedAt);
    // The level report carries the time of the press, although the status turns to PLAY 50 ms
    // later.
    EXPECT_DOUBLE_EQ(reports()[2].t, pressedAt);
    for (size_t i = 1; i < reports().size(); ++i) EXPECT_GE(reports()[i].t, reports()[i - 1].t);
}

TEST_F(GameFlow, FailStopsAtOnceAndShowsTheFailPanel1500msLater) {
    std::vector<GameStatus> seen;
    gm().OnGameFail += [&] { seen.push_back(gm().gameStatus); };
    ctx.StepFrames(1);
    ASSERT_TRUE(Press("Start"));
    ctx.Step(0.1);

    gm().Fail();
    EXPECT_EQ(gm().gameStatus, GameStatus::FAIL);
    EXPECT_EQ(seen, std::vector<GameStatus>{GameStatus::FAIL}) << "subscribers run inside Fail, after the state";
    // 1.45 s is just short of the 1.5 s delay; the later 0.1 s step brings it to 1.55 s, past the
    // delay.
    ctx.Step(1.45);
    EXPECT_EQ(ShownPanels(), Strings{"gamePanel"});
    EXPECT_FALSE(Press("Restart")) << "a hidden panel's buttons cannot be pressed";
    ctx.Step(0.1);
    EXPECT_EQ(ShownPanels(), Strings{"failPanel"});
    EXPECT_EQ(ui().ActivePanelName(), "failPanel");

    // Called again directly: a second report, a second raise and a second panel change.
    gm().Fail();
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_EQ(reports().back().report, "level failed");
    // The fail panel is already showing, so it is hidden first; its return can then come only from
    // the second call's timer.
    ui().DisableAllPanels();
    ctx.Step(1.55);
    EXPECT_EQ(ShownPanels(), Strings{"failPanel"});
}

TEST_F(GameFlow, SuccessRaisesItsEventAndLeavesThePanels) {
    int successes = 0;
    gm().OnGameSuccess += [&] {
        // Checks that the status is set before the event is raised; the count below proves that
        // this handler ran.
        EXPECT_EQ(gm().gameStatus, GameStatus::SUCCESS);
        ++successes;
    };
    ctx.StepFrames(1);
    ASSERT_TRUE(Press("Start"));
    ctx.Step(0.1);
    gm().Success();
    EXPECT_EQ(successes, 1);
    ctx.Step(0.5);
    EXPECT_EQ(ShownPanels(), Strings{"gamePanel"});
}

TEST_F(GameFlow, RestartAndNextLevelReloadSceneZeroIntoTheMenu) {
    // The second pass starts from the scene that the first pass reloaded, so it also checks that a
    // reloaded scene can be played again.
    for (const char* label : {"Restart", "Next"}) {
        SCOPED_TRACE(label);
        ctx.StepFrames(1);
        ASSERT_TRUE(Press("Start"));
        ctx.Step(0.1);
        gm().Fail();
        ctx.Step(1.6);
        // Unlike a plain reference, the Ref can be tested after the reload, when it must read as
        // empty because its manager is gone.
        Ref<GameManager> old = &gm();
        const uint64_t loads = ctx.engine.sceneLoads();

        ASSERT_TRUE(Press(label));
        // The press moves the outgoing manager from FAIL to PLAY at once, before the new scene
        // replaces it.
        EXPECT_EQ(old->gameStatus, GameStatus::PLAY);
        EXPECT_EQ(ctx.engine.sceneLoads(), loads) << "the load waits for the end of the frame";
        ctx.StepFrames(1);
        EXPECT_EQ(ctx.engine.sceneLoads(), loads + 1);
        EXPECT_EQ(ctx.engine.loadedSceneIndex(), 0);
        EXPECT_FALSE(old);
        EXPECT_EQ(GameManager::Instance(), &gm());
        EXPECT_EQ(gm().gameStatus, GameStatus::MENU);
        // Subscribers belong to the manager they were added to, so the new one starts with none.
        EXPECT_EQ(gm().OnGameStart.size(), 0u);
        ctx.StepFrames(1);
        EXPECT_EQ(ShownPanels(), Strings{"menuPanel"});
    }
}

TEST_F(GameFlow, WaitAndRunCallsOnceAfterTheDelayAndIsDroppedWithTheScene) {
    int calls = 0;
    gm().WaitAndRun(0.2f, [&] { ++calls; });
    // The delay is 0.2 s: nothing has run at 0.15 s, and the call has come by 0.25 s.
    ctx.Step(0.15);
    EXPECT_EQ(calls, 0);
    ctx.Step(0.1);
    EXPECT_EQ(calls, 1);
    ctx.Step(0.5);
    EXPECT_EQ(calls, 1);

    gm().WaitAndRun(0.2f, [&] { ++calls; });
    // The reload comes before the 0.2 s are up, so the pending call goes with the old scene and
    // the count stays at 1.
    gm().RestartLevel();
    ctx.Step(0.5);
    EXPECT_EQ(calls, 1);
}

TEST_F(GameFlow, CallersDoNothingAfterTheApplicationQuits) {
    ctx.StepFrames(1);
    // Both references are taken before Quit so that the methods can still be called directly once
    // the instance lookups give null.
    GameManager& g = gm();
    UIManager& u = ui();
    ctx.engine.Quit();
    const size_t objects = ctx.scene().objectCount();
    const size_t sent = reports().size();

    EXPECT_FALSE(Press("Start")) << "no UIManager to call";
    EXPECT_EQ(ShownPanels(), Strings{"menuPanel"});
    u.StartGameButton();  // shows its panel, but there is no GameManager to start
    g.Fail();             // its panel timer finds no UIManager
    g.Success();
    // Long enough for the 1.5 s fail panel timer to run out, so the game panel still showing means
    // the timer changed nothing.
    ctx.Step(2.0);
    EXPECT_EQ(ShownPanels(), Strings{"gamePanel"});
    EXPECT_EQ(reports().size(), sent + 2) << "only the direct calls report";
    EXPECT_EQ(CameraManager::Instance(), nullptr);
    // An unchanged object count shows that no lookup created a replacement manager after the quit.
    EXPECT_EQ(ctx.scene().objectCount(), objects);
}

}  // namespace
}  // namespace yf::test
