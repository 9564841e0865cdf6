// The autoplayer, its look-ahead copies and the solver, on a small yard from tests/fixtures/sim_yard:
// Tank_A faces the road (-x) but Tank_B, facing +z, stands in its lane; one soldier unit comes at
// 2 s and, left alone, reaches the base. The shortest win moves Tank_B out of the lane, then sends
// Tank_A onto the road. Frames of 1/60 s and a 20 s horizon keep it cheap (the unit reaches the
// base after about 18 s); the outcome is the same as at 1/240 s.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <unistd.h>

#include "cli/Commands.h"
#include "sim/GameContent.h"
#include "sim/GameSnapshot.h"
#include "autoplay/LookAhead.h"
#include "autoplay/Swipes.h"
#include "autoplay/Autoplayer.h"
#include "core/Button.h"
#include "core/GameManager.h"
#include "level/LevelController.h"
#include "platform/engine/Engine.h"
#include "platform/input/InputSystem.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "tank/RaycastCalculate.h"

namespace yf::app {
namespace {

std::string Yard() { return std::string(YF_SOURCE_DIR) + "/tests/fixtures/sim_yard"; }

constexpr float kFrame = 1.0f / 60.0f;
const std::vector<std::string> kCheap = {"--dt", "0.016666668", "--horizon", "20"};

std::vector<std::string> With(std::vector<std::string> args, const std::vector<std::string>& more) {
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

struct Invocation {
    int status = -1;
    std::string out;
    std::string err;
};

Invocation Yardfront(std::vector<std::string> args) {
    std::istringstream in;
    std::ostringstream out, err;
    Invocation r;
    r.status = RunYardfront(args, in, out, err);
    r.out = out.str();
    r.err = err.str();
    return r;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string TempPath(const std::string& name) {
    return (std::filesystem::temp_directory_path() / ("yf_autoplay_" + std::to_string(::getpid()) + "_" + name))
        .string();
}

// One autoplayed run of the yard with a trace and a recording, shared by the tests that read it.
class AutoplayYard : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        run = new Invocation(Yardfront(With({"sim", "--content", Yard(), "--autoplay", "--jobs", "2", "--trace",
                                             TempPath("trace.jsonl"), "--record", TempPath("run.rec")},
                                            kCheap)));
        trace = new std::string(ReadFile(TempPath("trace.jsonl")));
    }
    static void TearDownTestSuite() {
        delete run;
        delete trace;
        std::filesystem::remove(TempPath("trace.jsonl"));
        std::filesystem::remove(TempPath("run.rec"));
        std::filesystem::remove(TempPath("replay.jsonl"));
    }
    static Invocation* run;
    static std::string* trace;
};
Invocation* AutoplayYard::run = nullptr;
std::string* AutoplayYard::trace = nullptr;

TEST_F(AutoplayYard, WinsByClearingTheLaneFirstAndTracesIt) {
    ASSERT_EQ(run->status, kExitOk) << run->err;
    nlohmann::json summary = nlohmann::json::parse(run->out);
    EXPECT_EQ(summary["stoppedBy"], "won");
    EXPECT_EQ(summary["levelsWon"], 1);
    const nlohmann::json& a = summary["autoplay"];
    EXPECT_EQ(a["outcome"], "won");
    EXPECT_EQ(a["levelsWon"], 1);
    ASSERT_EQ(a["levels"].size(), 1u);
    const nlohmann::json& level = a["levels"][0];
    EXPECT_EQ(level["name"], "Yard");
    EXPECT_EQ(level["tanks"], 2);
    EXPECT_EQ(level["units"], 1);
    EXPECT_EQ(level["won"], true);
    ASSERT_EQ(level["swipes"].size(), 2u) << level;
    EXPECT_EQ(level["swipes"][0]["tank"], "Tank_B");
    EXPECT_EQ(level["swipes"][1]["tank"], "Tank_A");
    EXPECT_EQ(level["swipes"][1]["direction"], "forward");
    EXPECT_GT(level["time"].get<double>(), 1.0);
    EXPECT_GT(a["lookAheadCopies"].get<int>(), 4);
    // Progress on standard error: the decision with its prediction, and the win.
    EXPECT_NE(run->err.find("autoplay: level 0 (Yard) at "), std::string::npos) << run->err;
    EXPECT_NE(run->err.find("Tank_A forward: the level is won at"), std::string::npos) << run->err;
    EXPECT_NE(run->err.find(": won after "), std::string::npos) << run->err;

    // The trace follows Tank_A through its states, in order and each once, and shows the road.
    std::istringstream lines(*trace);
    std::vector<std::string> states;
    bool fight = false, soldiers = false, swipeEvent = false;
    for (std::string line; std::getline(lines, line);) {
        nlohmann::json j = nlohmann::json::parse(line);
        if (j.contains("event") && j["event"] == "autoplay" && j.contains("tank")) swipeEvent = true;
        // Once won, the level sequence moves on to a level whose tanks have the same names.
        if (!j.contains("tanks") || j["levelsWon"] != 0) continue;
        for (const auto& t : j["tanks"]) {
            if (t["name"] != "Tank_A") continue;
            ASSERT_EQ(t["pos"].size(), 3u);
            if (states.empty() || states.back() != t["state"]) states.push_back(t["state"]);
        }
        if (!j["fight"].is_null()) fight = fight || j["fight"]["tank"] == "Tank_A";
        for (const auto& u : j["units"]) soldiers = soldiers || u["soldiers"].get<int>() > 0;
    }
    EXPECT_EQ(states, (std::vector<std::string>{"parked", "driving", "entering", "on road", "arrived"}));
    EXPECT_TRUE(fight);
    EXPECT_TRUE(soldiers);
    EXPECT_TRUE(swipeEvent);
}

// What a designer checks feel by: the camera, the tanks' and turrets' yaw, the end markers'
// colours, and unit distances that are measured.
TEST_F(AutoplayYard, TraceShowsCameraYawsColoursAndUnmeasuredUnits) {
    std::istringstream lines(*trace);
    std::set<double> turretYaws, tankYaws;
    nlohmann::json firstColors, lastColors;
    bool measured = false;
    for (std::string line; std::getline(lines, line);) {
        nlohmann::json j = nlohmann::json::parse(line);
        if (!j.contains("tanks") || j["levelsWon"] != 0) continue;
        ASSERT_EQ(j["camera"].size(), 3u) << line;
        ASSERT_EQ(j["colors"].size(), 4u) << line;
        if (firstColors.is_null()) firstColors = j["colors"];
        lastColors = j["colors"];
        for (const auto& t : j["tanks"]) {
            tankYaws.insert(t["yaw"].get<double>());
            turretYaws.insert(t["turretYaw"].get<double>());
        }
        for (const auto& u : j["units"]) {
            // A unit not measured yet is null, never 0 ("at the base").
            if (u["distance"].is_null()) continue;
            measured = true;
            EXPECT_NE(u["distance"].get<double>(), 0.0) << line;
        }
    }
    // The tank turns onto the road and its turret aims at the unit.
    EXPECT_GT(tankYaws.size(), 2u);
    EXPECT_GT(turretYaws.size(), 2u);
    ASSERT_EQ(firstColors["enemyTent"].size(), lastColors["enemyTent"].size());
    EXPECT_EQ(firstColors["enemyTent"][0].size(), 4u);
    // On a win the enemy's tent and flag take on the player's colours.
    EXPECT_NE(firstColors["enemyTent"], lastColors["enemyTent"]);
    EXPECT_EQ(lastColors["enemyTent"], firstColors["baseTent"]);
    EXPECT_EQ(lastColors["enemyFlag"], firstColors["baseFlag"]);
    EXPECT_TRUE(measured);
}

TEST_F(AutoplayYard, SameRunTwiceAndItsReplayGiveTheSameBytes) {
    Invocation again = Yardfront(With(
        {"sim", "--content", Yard(), "--autoplay", "--jobs", "1", "--trace", TempPath("again.jsonl"), "--quiet"}, kCheap));
    EXPECT_EQ(again.out, run->out);
    EXPECT_EQ(ReadFile(TempPath("again.jsonl")), *trace);
    std::filesystem::remove(TempPath("again.jsonl"));

    // The replay makes no look-ahead and plays the recorded input only.
    Invocation replay = Yardfront({"sim", "--replay", TempPath("run.rec"), "--trace", TempPath("replay.jsonl")});
    ASSERT_EQ(replay.status, kExitOk) << replay.err;
    EXPECT_EQ(ReadFile(TempPath("replay.jsonl")), *trace);
    nlohmann::json a = nlohmann::json::parse(run->out), b = nlohmann::json::parse(replay.out);
    EXPECT_EQ(b["stateHash"], a["stateHash"]);
    EXPECT_EQ(b["frames"], a["frames"]);
    EXPECT_EQ(b["replay"]["matches"], true);
}

TEST_F(AutoplayYard, ReplayRefusesOtherContentAndTellsADivergence) {
    // The recording names the yard's folder; pointed at the shipped content, it is refused.
    std::string text = ReadFile(TempPath("run.rec"));
    std::string shipped = text;
    shipped.replace(shipped.find("\"content\":\""), std::string("\"content\":\"").size() + Yard().size(),
                    "\"content\":\"built-in");
    std::ofstream(TempPath("shipped.rec")) << shipped;
    Invocation mismatch = Yardfront({"sim", "--replay", TempPath("shipped.rec")});
    EXPECT_EQ(mismatch.status, kExitUsage);
    EXPECT_NE(mismatch.err.find("the recording was made with other content"), std::string::npos) << mismatch.err;

    // Dropping the first swipe's press makes another run; the replay says so and fails.
    std::istringstream lines(text);
    std::string cut;
    bool dropped = false;
    for (std::string line; std::getline(lines, line);) {
        if (!dropped && line.find("\"down\"") != std::string::npos) {
            dropped = true;
            continue;
        }
        cut += line + "\n";
    }
    ASSERT_TRUE(dropped);
    std::ofstream(TempPath("cut.rec")) << cut;
    Invocation diverged = Yardfront({"sim", "--replay", TempPath("cut.rec")});
    EXPECT_EQ(diverged.status, kExitContent);
    EXPECT_NE(diverged.err.find("the replay did not repeat the recorded run"), std::string::npos) << diverged.err;
    EXPECT_EQ(nlohmann::json::parse(diverged.out)["replay"]["matches"], false);
    std::filesystem::remove(TempPath("shipped.rec"));
    std::filesystem::remove(TempPath("cut.rec"));
}

TEST(Solve, FindsTheShortestWinOrSaysThereIsNone) {
    Invocation found = Yardfront(With({"sim", "--content", Yard(), "--solve", "0", "--jobs", "2"}, kCheap));
    ASSERT_EQ(found.status, kExitOk) << found.err;
    nlohmann::json s = nlohmann::json::parse(found.out)["solve"];
    EXPECT_EQ(s["found"], true);
    ASSERT_EQ(s["swipes"].size(), 2u) << s;
    EXPECT_EQ(s["swipes"][0]["tank"], "Tank_B");
    EXPECT_EQ(s["swipes"][1], nlohmann::json::parse(R"({"tank":"Tank_A","direction":"forward"})"));
    // The solution is played, and wins.
    EXPECT_EQ(s["played"]["outcome"], "won");
    EXPECT_EQ(nlohmann::json::parse(found.out)["stoppedBy"], "won");
    EXPECT_NE(found.err.find("solve: level 0 (Yard) at "), std::string::npos) << found.err;
    EXPECT_NE(found.err.find("2 swipes: "), std::string::npos) << found.err;

    struct Limit {
        const char* flag;
        const char* value;
        const char* reason;
    };
    for (Limit limit : {Limit{"--max-swipes", "1", "no win within --max-swipes"},
                        Limit{"--max-nodes", "3", "the search reached --max-nodes"}}) {
        Invocation none =
            Yardfront(With({"sim", "--content", Yard(), "--solve", "0", limit.flag, limit.value, "--quiet"}, kCheap));
        ASSERT_EQ(none.status, kExitFailed) << none.err;
        nlohmann::json summary = nlohmann::json::parse(none.out);
        EXPECT_EQ(summary["stoppedBy"], "unsolved") << limit.flag;
        EXPECT_EQ(summary["solve"]["found"], false) << limit.flag;
        EXPECT_EQ(summary["solve"]["reason"], limit.reason) << limit.flag;
    }
}

// An engine on the yard at the first frame the autoplayer could swipe, and the watch that says so.
struct ReadyYard {
    Engine engine;
    YardWatch watch;
    GameSnapshot game;

    ReadyYard() {
        GameContent content = LoadGameContent(Yard());
        EXPECT_TRUE(content.library);
        if (!content.library) return;
        content.library->InstallInto(engine);
        engine.SetFrameDuration(kFrame);
        engine.LoadSceneNow(0);
        engine.Step();
        EXPECT_TRUE(Button::FindInteractable(engine.scene(), "Start")->Press());
        while (!watch.ready() && engine.time() < 5) {
            engine.Step();
            game = GameSnapshot::Take(engine);
            watch.Update(game.level, game.gameStatus == GameStatus::PLAY);
        }
        EXPECT_TRUE(watch.ready());
    }
    const TankView& Tank(const std::string& name) const {
        for (const TankView& t : game.level.tanks)
            if (t.name == name) return t;
        ADD_FAILURE() << "no " << name;
        return game.level.tanks.front();
    }
};

// The swipe chosen for a direction drives the tank that way along its own axis: it settles one
// unit short of what its sensor measured in that direction. For a tank facing -x and one facing
// +z; Tank_A's forward blocker is so close that it ends a little behind where it stood.
TEST(Swipes, DriveAlongTheTankAxisTheWayAsked) {
    for (const char* name : {"Tank_A", "Tank_B"}) {
        for (bool forward : {true, false}) {
            ReadyYard yard;
            const TankView before = yard.Tank(name);
            GameObject* tank = before.handle.Get();
            ASSERT_NE(tank, nullptr);
            const RaycastCalculate* sensor = tank->GetComponent<RaycastCalculate>();
            ASSERT_NE(sensor, nullptr);
            const float measured = forward ? sensor->closestForwardDistance : sensor->closestBackwardDistance;
            std::optional<SwipeMove> move = MoveFor(before, forward);
            ASSERT_TRUE(move);
            LookResult r = SimulateJob(yard.engine, yard.watch, {{*move}, LookJob::Rollout::NEVER}, LookSettings{});
            ASSERT_TRUE(r.applied) << r.failure;
            EXPECT_FALSE(r.entered);
            Vector3 moved = tank->transform().position() - before.position;
            float along = moved.x * before.forward.x + moved.z * before.forward.z;
            EXPECT_NEAR(forward ? along : -along, measured - 1, 0.01f) << name << (forward ? " forward" : " backward");
        }
    }
    // A tank turned off the axes has only the backward move.
    TankView turned;
    turned.forward = {0.7071f, 0, 0.7071f};
    EXPECT_FALSE(MoveFor(turned, true));
    EXPECT_TRUE(MoveFor(turned, false));
}

// A script may press a tank and release it in one frame. Its recording replays to the same game:
// the replay measures the sensors for that frame as the scripted run did, although it otherwise
// measures only where a press is held. Tank_B leaves Tank_A's lane first, so a sensor measured
// before that would send Tank_A a shorter way.
TEST(Swipes, APressAndReleaseInOneFrameReplaysToTheSameGame) {
    ReadyYard yard;
    std::optional<SwipeMove> move = MoveFor(yard.Tank("Tank_A"), true);
    ASSERT_TRUE(move);
    std::optional<SwipePoints> points = PointsFor(yard.engine, *move);
    ASSERT_TRUE(points);
    const Vector2 size = yard.engine.input().screenSize();
    const std::string script = TempPath("one_frame.txt"), rec = TempPath("one_frame.rec");
    {
        std::ofstream out(script);
        out << "0.02 press Start\n0.1 swipe Tank_B 0 0.1\n1.5 down " << points->press.x / size.x << ' '
            << points->press.y / size.y << "\n1.5 up " << points->release.x / size.x << ' '
            << points->release.y / size.y << "\n6 quit\n";
    }
    Invocation run = Yardfront({"sim", "--content", Yard(), "--dt", "0.016666668", "--script", script, "--record", rec});
    ASSERT_EQ(run.status, kExitOk) << run.err;
    const nlohmann::json a = nlohmann::json::parse(run.out);
    ASSERT_EQ(a["roadTanks"].size(), 1u) << run.out;
    Invocation replay = Yardfront({"sim", "--replay", rec, "--quiet"});
    ASSERT_EQ(replay.status, kExitOk) << replay.err;
    const nlohmann::json b = nlohmann::json::parse(replay.out);
    EXPECT_EQ(b["stateHash"], a["stateHash"]);
    EXPECT_EQ(b["replay"]["matches"], true);
    std::filesystem::remove(script);
    std::filesystem::remove(rec);
}

// Copies made by fork report what the same job does in this process, and leave this process's
// run where it was, however many run at once.
TEST(LookAhead, CopiesReportWhatTheRunWouldDoAndLeaveItAsItWas) {
    ReadyYard yard;
    const uint64_t frame = yard.engine.frameCount();
    const double time = yard.engine.time();
    std::vector<LookJob> jobs{{{}, LookJob::Rollout::ALWAYS}};
    for (const SwipeMove& m : CandidateMoves(yard.game.level)) jobs.push_back({{m}, LookJob::Rollout::IF_ENTERED});
    ASSERT_EQ(jobs.size(), 5u);
    LookSettings settings;
    settings.horizon = 20;
    settings.jobs = 3;
    std::vector<LookResult> parallel = LookAhead(yard.engine, yard.watch, settings).Run(jobs);
    settings.jobs = 1;
    std::vector<LookResult> serial = LookAhead(yard.engine, yard.watch, settings).Run(jobs);
    EXPECT_EQ(yard.engine.frameCount(), frame);
    EXPECT_EQ(yard.engine.time(), time);

    ASSERT_EQ(parallel.size(), jobs.size());
    for (size_t i = 0; i < jobs.size(); ++i) {
        ASSERT_TRUE(parallel[i].ran) << parallel[i].failure;
        EXPECT_EQ(parallel[i].frames, serial[i].frames) << i;
        EXPECT_EQ(parallel[i].yardKey, serial[i].yardKey) << i;
        EXPECT_EQ(parallel[i].outcome, serial[i].outcome) << i;
    }
    // Doing nothing loses; no single swipe gets a tank onto the road.
    EXPECT_EQ(parallel[0].outcome, LookResult::Outcome::LOST);
    for (size_t i = 1; i < jobs.size(); ++i) EXPECT_FALSE(parallel[i].entered) << i;

    // The last job run here, in this process, gives what its copy gave.
    LookResult here = SimulateJob(yard.engine, yard.watch, jobs.back(), settings);
    EXPECT_EQ(here.frames, parallel.back().frames);
    EXPECT_EQ(here.yardKey, parallel.back().yardKey);
    EXPECT_EQ(here.settledTime, parallel.back().settledTime);
}


// The follow-up of a batch is given what each copy reported when its yard settled, and its jobs,
// started beside the batch's rollouts, give what they give as a batch of their own. The batch's
// copies wait after settling while the follow-up goes first, also when only one copy runs at a
// time (the waiting ones hold no place).
class FollowUp : public ::testing::TestWithParam<int> {};

TEST_P(FollowUp, StartsFromTheSettledYardsAndGivesWhatItsJobsGiveAlone) {
    ReadyYard yard;
    std::vector<LookJob> jobs{{{}, LookJob::Rollout::ALWAYS}};
    for (const SwipeMove& m : CandidateMoves(yard.game.level)) jobs.push_back({{m}, LookJob::Rollout::IF_ENTERED});
    LookSettings settings;
    settings.horizon = 20;
    settings.jobs = GetParam();
    int calls = 0;
    std::vector<LookResult> settled;
    std::vector<LookJob> second;
    std::vector<LookResult> all = LookAhead(yard.engine, yard.watch, settings).Run(jobs, [&](const std::vector<LookResult>& s) {
        ++calls;
        settled = s;
        // One swipe more after each that drove its tank, as the breadth-first search grows.
        for (size_t i = 1; i < s.size(); ++i)
            if (s[i].applied)
                for (const SwipeMove& m : s[i].next) second.push_back({{jobs[i].swipes[0], m}, LookJob::Rollout::IF_ENTERED});
        return second;
    });
    EXPECT_EQ(calls, 1);
    ASSERT_FALSE(second.empty());
    ASSERT_EQ(all.size(), jobs.size() + second.size());
    ASSERT_EQ(settled.size(), jobs.size());
    for (size_t i = 0; i < jobs.size(); ++i) {
        EXPECT_EQ(settled[i].applied, all[i].applied) << i;
        EXPECT_EQ(settled[i].yardKey, all[i].yardKey) << i;
        EXPECT_EQ(settled[i].settledTime, all[i].settledTime) << i;
        EXPECT_EQ(settled[i].next.size(), all[i].next.size()) << i;
    }
    // The do-nothing copy settles at once and reports before its rollout has lost the level.
    EXPECT_EQ(settled[0].outcome, LookResult::Outcome::OPEN);
    EXPECT_EQ(all[0].outcome, LookResult::Outcome::LOST);

    settings.jobs = 1;
    std::vector<LookResult> alone = LookAhead(yard.engine, yard.watch, settings).Run(second);
    bool won = false;
    for (size_t i = 0; i < second.size(); ++i) {
        const LookResult& a = all[jobs.size() + i];
        ASSERT_TRUE(a.ran) << a.failure;
        EXPECT_EQ(a.frames, alone[i].frames) << i;
        EXPECT_EQ(a.outcome, alone[i].outcome) << i;
        EXPECT_EQ(a.outcomeTime, alone[i].outcomeTime) << i;
        won = won || a.outcome == LookResult::Outcome::WON;
    }
    // Moving Tank_B out of the lane and then sending Tank_A wins.
    EXPECT_TRUE(won);
}

INSTANTIATE_TEST_SUITE_P(LookAhead, FollowUp, ::testing::Values(1, 3));

// A rollout read only for a win stops once every tank has stood still for a while, and never
// before a win it would have seen: doing nothing here is cut short, and clearing the lane and
// sending Tank_A wins at the very frame the full rollout wins.
TEST(LookAhead, ARolloutForAWinStopsOnlyWhenNoTankCanReachTheEnd) {
    ReadyYard yard;
    std::optional<SwipeMove> clear, send;
    for (const SwipeMove& m : CandidateMoves(yard.game.level)) {
        if (m.tankName == "Tank_B" && m.forward) clear = m;
        if (m.tankName == "Tank_A" && m.forward) send = m;
    }
    ASSERT_TRUE(clear && send);
    LookSettings settings;
    settings.horizon = 20;
    settings.jobs = 4;
    std::vector<LookJob> jobs{{{}, LookJob::Rollout::ALWAYS}, {{*clear, *send}, LookJob::Rollout::IF_ENTERED}};
    std::vector<LookJob> forWin = jobs;
    for (LookJob& job : forWin) job.winOnly = true;
    jobs.insert(jobs.end(), forWin.begin(), forWin.end());
    const std::vector<LookResult> r = LookAhead(yard.engine, yard.watch, settings).Run(jobs);
    ASSERT_EQ(r.size(), 4u);
    for (const LookResult& x : r) ASSERT_TRUE(x.ran) << x.failure;

    EXPECT_EQ(r[0].outcome, LookResult::Outcome::LOST);
    EXPECT_FALSE(r[0].cut);
    EXPECT_TRUE(r[2].cut);
    EXPECT_EQ(r[2].outcome, LookResult::Outcome::OPEN);
    EXPECT_LT(r[2].frames, r[0].frames / 4);

    EXPECT_EQ(r[1].outcome, LookResult::Outcome::WON);
    EXPECT_EQ(r[3].outcome, LookResult::Outcome::WON);
    EXPECT_FALSE(r[3].cut);
    EXPECT_EQ(r[3].outcomeTime, r[1].outcomeTime);
    EXPECT_EQ(r[3].frames, r[1].frames);
}

// Once a copy has made its last input (its swipes, when nothing is to follow them; else the
// swipes that follow), it leaves the tanks' sensors unmeasured while its yard settles and while it
// plays on, which changes nothing it finds: the same jobs give the same results on a run whose
// editor view makes them measure, and the run takes input again afterwards.
TEST(LookAhead, APlayOnWithoutSensorsFindsWhatOneWithThemFinds) {
    // Doing nothing loses; clearing the lane and then sending Tank_A, as one job or with Tank_A
    // sent after the yard settles, wins.
    auto job = [](const ReadyYard& yard, int which) {
        std::optional<SwipeMove> clear, send;
        for (const SwipeMove& m : CandidateMoves(yard.game.level)) {
            if (m.tankName == "Tank_B" && m.forward) clear = m;
            if (m.tankName == "Tank_A" && m.forward) send = m;
        }
        EXPECT_TRUE(clear && send);
        if (which == 0 || !clear || !send) return LookJob({}, LookJob::Rollout::ALWAYS);
        if (which == 1) return LookJob({*clear, *send}, LookJob::Rollout::IF_ENTERED);
        return LookJob({*clear}, LookJob::Rollout::ALWAYS, {*send});
    };
    LookSettings settings;
    settings.horizon = 20;
    // One run at a time: the game's managers are reached as singletons.
    auto play = [&](int which, bool editorView) {
        ReadyYard yard;
        yard.engine.runState().editorView = editorView;
        const LookResult r = SimulateJob(yard.engine, yard.watch, job(yard, which), settings);
        EXPECT_FALSE(yard.engine.runState().inputEnded) << which;
        return r;
    };
    for (int which = 0; which < 3; ++which) {
        const LookResult x = play(which, false);
        const LookResult y = play(which, true);
        EXPECT_EQ(x.outcome, which == 0 ? LookResult::Outcome::LOST : LookResult::Outcome::WON) << which;
        EXPECT_EQ(x.outcome, y.outcome) << which;
        EXPECT_EQ(x.outcomeTime, y.outcomeTime) << which;
        EXPECT_EQ(x.frames, y.frames) << which;
        EXPECT_EQ(x.soldiersAlive, y.soldiersAlive) << which;
        EXPECT_EQ(x.tanksAlive, y.tanksAlive) << which;
        EXPECT_EQ(x.made.size(), y.made.size()) << which;
        EXPECT_EQ(x.entered, y.entered) << which;
        EXPECT_EQ(x.settledTime, y.settledTime) << which;
        // (The yard keys name tanks by serial, which each run hands out anew.)
        ASSERT_EQ(x.next.size(), y.next.size()) << which;
        for (size_t i = 0; i < x.next.size(); ++i) {
            EXPECT_EQ(x.next[i].tankName, y.next[i].tankName) << which;
            EXPECT_EQ(x.next[i].forward, y.next[i].forward) << which;
        }
    }
}

// Playing on without input, a copy reads the level's end without its snapshot; it stops in the
// frame where the snapshot would first show the level lost, with the soldiers it would count.
TEST(LookAhead, APlayOnEndsWhereTheSnapshotShowsTheLoss) {
    LookSettings settings;
    settings.horizon = 20;
    ReadyYard copy;
    const LookResult r = SimulateJob(copy.engine, copy.watch, {{}, LookJob::Rollout::ALWAYS}, settings);
    ASSERT_EQ(r.outcome, LookResult::Outcome::LOST);

    ReadyYard run;
    const uint64_t from = run.engine.frameCount();
    GameSnapshot game;
    do {
        run.engine.Step();
        game = GameSnapshot::Take(run.engine);
    } while (game.gameStatus != GameStatus::FAIL && run.engine.time() < 30);
    EXPECT_EQ(run.engine.time(), r.outcomeTime);
    EXPECT_EQ(run.engine.frameCount() - from, r.frames);
    int soldiers = 0, tanks = 0;
    for (const UnitView& u : game.level.units) soldiers += u.soldiers;
    for (const TankView& t : game.level.tanks) tanks += t.state != TankState::DEAD;
    EXPECT_GT(soldiers, 0);
    EXPECT_EQ(soldiers, r.soldiersAlive);
    EXPECT_EQ(tanks, r.tanksAlive);
}
}  // namespace
}  // namespace yf::app

namespace yf::app {
namespace {

// A game the autoplayer cannot get anywhere with: a menu whose only button does not start the
// game, and a level sequence with nothing in it. The run still ends, by game time counted from
// its first frame, and says why.
TEST(Autoplayer, ARunThatNeverStartsALevelEndsAtItsTimeLimit) {
    Engine engine;
    engine.AddScene("Stuck", [](Scene& s) {
        GameObject& managers = s.CreateObject("Managers");
        managers.AddComponent<GameManager>();
        managers.AddComponent<LevelController>();
        Button& b = s.CreateObject("Quit button").AddComponent<Button>();
        b.label = "Quit";
        b.action = "QuitButton";
    });
    AutoplaySettings settings;
    settings.levels = 1;
    settings.secondsPerLevel = 20;
    Autoplayer player(settings);
    SimConfig config;
    config.frameDuration = kFrame;
    std::ostringstream messages;
    SimResult r = SimRunner(engine, {}, config, messages, nullptr, &player).Run();
    EXPECT_EQ(r.stoppedBy, "time limit");
    EXPECT_FALSE(r.playerSucceeded);
    // One level's 20 s and the minute allowed outside levels.
    EXPECT_NEAR(r.time, 80.0, 0.05);
    EXPECT_NE(messages.str().find("the run is not done after 80.000 s of game time"), std::string::npos)
        << messages.str();
}

// A decision that reads doing nothing from the copy of the swipe before it makes the same
// choices, in the same frames, as one that plays it out again: the second level of the shipped
// content decides twice, the second time after a swipe onto the road whose copy lost the level.
TEST(Autoplayer, ReusingTheLastCopyChangesNoChoice) {
    GameContent content = LoadGameContent("");
    ASSERT_TRUE(content.library);
    struct Played {
        std::vector<Autoplayer::SwipeRecord> swipes;
        std::string hash;
        uint64_t copies = 0;
    };
    auto play = [&](bool reuse) {
        Engine engine;
        content.library->InstallInto(engine);
        AutoplaySettings settings;
        settings.levels = 1;
        settings.reuse = reuse;
        settings.look.jobs = 4;
        Autoplayer player(settings);
        SimConfig config;
        config.frameDuration = kFrame;
        config.startLevel = 1;
        std::ostringstream messages;
        SimResult r = SimRunner(engine, {}, config, messages, nullptr, &player).Run();
        EXPECT_EQ(r.stoppedBy, "won") << messages.str();
        nlohmann::ordered_json summary;
        player.AddToSummary(summary);
        Played p{player.levels().empty() ? std::vector<Autoplayer::SwipeRecord>{} : player.levels().front().swipes,
                 r.stateHash, summary["autoplay"]["lookAheadCopies"].get<uint64_t>()};
        return p;
    };
    const Played fresh = play(false), reused = play(true);
    ASSERT_GE(fresh.swipes.size(), 2u);
    ASSERT_EQ(reused.swipes.size(), fresh.swipes.size());
    for (size_t i = 0; i < fresh.swipes.size(); ++i) {
        EXPECT_EQ(reused.swipes[i].t, fresh.swipes[i].t) << i;
        EXPECT_EQ(reused.swipes[i].tank, fresh.swipes[i].tank) << i;
        EXPECT_EQ(reused.swipes[i].direction, fresh.swipes[i].direction) << i;
    }
    EXPECT_EQ(reused.hash, fresh.hash);
    EXPECT_LT(reused.copies, fresh.copies);
}

}  // namespace
}  // namespace yf::app

namespace yf::app {
namespace {

// The suite's short soak: level after level of the yard, each lost once, restarted from the fail
// panel and then won; the scene has as many objects after every level as after the first. The
// long run (a thousand of each) is in docs/reliability.md.
TEST(Soak, LevelsAndRestartsLeaveTheObjectCountFlat) {
    Invocation r = Yardfront(With({"sim", "--content", Yard(), "--soak", "5", "--restarts", "--jobs", "2", "--quiet"},
                                  kCheap));
    ASSERT_EQ(r.status, kExitOk) << r.err;
    const nlohmann::json soak = nlohmann::json::parse(r.out)["soak"];
    EXPECT_EQ(soak["levels"], 5);
    EXPECT_EQ(soak["restarts"], 5);
    EXPECT_EQ(soak["growth"], 0);
    ASSERT_EQ(soak["samples"].size(), 5u);
    for (const auto& s : soak["samples"]) EXPECT_EQ(s["objects"], soak["samples"][0]["objects"]) << s;
}

}  // namespace
}  // namespace yf::app
