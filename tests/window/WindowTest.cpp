// The window driven through SDL under a display (scripts/test runs these under xvfb-run -a):
// panels, pointer input, pixels at projected points, recordings that replay headless, and what
// happens without a display. Pixel checks compare colour mixes near projected points, never
// whole images, so another rasteriser or a lighting change does not break them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "WindowRun.h"

namespace yf::test {
namespace {

namespace fs = std::filesystem;

// Leak reports from the graphics driver are not the program's own.
const std::string kProgram = std::string("ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 '") + YF_YARDFRONT + "'";

bool HasDisplay() {
    const char* d = std::getenv("DISPLAY");
    return d && *d;
}

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!HasDisplay()) {
            if (std::getenv("YF_REQUIRE_DISPLAY")) FAIL() << "no DISPLAY, and YF_REQUIRE_DISPLAY asks for one";
            GTEST_SKIP() << "no display (scripts/test runs these under xvfb-run -a)";
        }
        dir_ = fs::temp_directory_path() / ("yf-window-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override {
        if (!dir_.empty() && !HasFailure()) fs::remove_all(dir_);
    }

    // Plays the script in test mode; the summary is the last line of standard output.
    ProgramRun Play(const std::string& script, const std::string& flags) {
        std::ofstream(dir_ / "script.txt") << script;
        return RunInShell(kProgram + " play --test script.txt --store store.sqlite " + flags, dir_);
    }

    // The first probed object of that name in front of the camera and inside the image.
    static const nlohmann::json* Visible(const nlohmann::json& shot, const std::string& name) {
        for (const auto& o : shot["objects"])
            if (o["name"] == name && o["depth"].get<double>() > 0 && o["x"].get<double>() >= 0 &&
                o["y"].get<double>() >= 0 && o["x"].get<double>() < shot["width"].get<double>() &&
                o["y"].get<double>() < shot["height"].get<double>())
                return &o;
        return nullptr;
    }

    static std::array<double, 3> Colour(const nlohmann::json& o) {
        return {o["color"][0].get<double>(), o["color"][1].get<double>(), o["color"][2].get<double>()};
    }

    fs::path dir_;
};

TEST_F(WindowTest, TheMenuShowsAndAClickOnStartStartsTheGame) {
    ProgramRun r = Play("0.5 press Start\n", "--shots 0.25:menu.png --exit-after 1");
    ASSERT_EQ(r.status, 0) << r.err;
    nlohmann::json summary = nlohmann::json::parse(r.out);
    EXPECT_EQ(summary["status"], "PLAY");
    EXPECT_EQ(summary["panel"], "gamePanel");

    nlohmann::json shot = ReadJson(dir_ / "menu.png.json");
    EXPECT_EQ(shot["panel"], "menuPanel");
    ASSERT_EQ(shot["buttons"].size(), 1u) << shot;
    const auto& start = shot["buttons"][0];
    EXPECT_EQ(start["label"], "Start");
    Image menu;
    ASSERT_TRUE(menu.Load(dir_ / "menu.png"));
    // The button is drawn where it is tapped: its face is the overlay's green, unlike the yard.
    const int cx = static_cast<int>((start["x0"].get<double>() + start["x1"].get<double>()) / 2);
    const int cy = static_cast<int>((start["y0"].get<double>() + start["y1"].get<double>()) / 2);
    const int below = static_cast<int>(start["y1"].get<double>()) + 40;
    auto face = menu.Mean(cx - 60, cy + 12, 3);
    EXPECT_LT(ChromaDistance(face, {76 / 255.0, 196 / 255.0, 72 / 255.0}), 0.08);
    EXPECT_GT(ChromaDistance(menu.Mean(cx - 60, below, 3), face), 0.04);
}

TEST_F(WindowTest, ASwipeOnATankDrivesItOntoTheRoadAndTheFramesShowIt) {
    ProgramRun r = Play("0.3 press Start\n1 swipe Tank_2 0 0.1\n",
                        "--shots 1.1:a.png,2.1:b.png --probe Hull,EnemyTent,BaseTent,Tank_2,Ground --exit-after 3.5 "
                        "--record run.rec");
    ASSERT_EQ(r.status, 0) << r.err;
    nlohmann::json summary = nlohmann::json::parse(r.out);
    ASSERT_EQ(summary["roadTanks"].size(), 1u) << r.out;
    EXPECT_EQ(summary["roadTanks"][0], "Tank_2");

    Image a, b;
    ASSERT_TRUE(a.Load(dir_ / "a.png"));
    ASSERT_TRUE(b.Load(dir_ / "b.png"));
    nlohmann::json shotA = ReadJson(dir_ / "a.png.json"), shotB = ReadJson(dir_ / "b.png.json");

    // Tanks in their paint where they stand: nearer their paint than the yard's green (a turret of
    // a lighter shade may cover the hull's centre, a wall may hide one), for most of them.
    const nlohmann::json* ground = Visible(shotA, "Ground");
    ASSERT_NE(ground, nullptr);
    int hulls = 0, matching = 0;
    for (const auto& o : shotA["objects"]) {
        if (o["name"] != "Hull" || o["depth"].get<double>() <= 0) continue;
        const int x = static_cast<int>(o["x"].get<double>()), y = static_cast<int>(o["y"].get<double>());
        if (!a.Contains(x, y)) continue;
        ++hulls;
        auto seen = a.Mean(x, y, 2);
        if (ChromaDistance(seen, Colour(o)) < 0.2 && ChromaDistance(seen, Colour(o)) < ChromaDistance(seen, Colour(*ground)))
            ++matching;
    }
    EXPECT_GE(hulls, 3);
    EXPECT_GE(matching * 10, hulls * 6) << matching << " of " << hulls << " hulls show their paint";
    for (const char* tent : {"EnemyTent", "BaseTent"}) {
        const nlohmann::json* o = Visible(shotA, tent);
        ASSERT_NE(o, nullptr) << tent << " is not in view";
        auto seen = a.Mean(static_cast<int>((*o)["x"].get<double>()), static_cast<int>((*o)["y"].get<double>()), 2);
        EXPECT_LT(ChromaDistance(seen, Colour(*o)), 0.12) << tent;
    }

    // The tank drives between the two frames: the picture changes where it was and where it is.
    const nlohmann::json* before = Visible(shotA, "Tank_2");
    const nlohmann::json* after = Visible(shotB, "Tank_2");
    ASSERT_TRUE(before && after);
    const int bx = static_cast<int>((*before)["x"].get<double>()), by = static_cast<int>((*before)["y"].get<double>());
    const int ax = static_cast<int>((*after)["x"].get<double>()), ay = static_cast<int>((*after)["y"].get<double>());
    EXPECT_GT(std::hypot(ax - bx, ay - by), 20.0);
    EXPECT_GT(a.Difference(b, bx, by, 10), 12.0);
    EXPECT_GT(a.Difference(b, ax, ay, 10), 12.0);

    // The recording of the window run replays headless to the same state.
    ProgramRun replay = RunInShell(kProgram + " sim --replay run.rec", dir_);
    ASSERT_EQ(replay.status, 0) << replay.err;
    nlohmann::json replayed = nlohmann::json::parse(replay.out);
    EXPECT_EQ(replayed["replay"]["matches"], true);
    EXPECT_EQ(replayed["stateHash"], summary["stateHash"]);
    EXPECT_EQ(replayed["roadTanks"], summary["roadTanks"]);
}

// The editor view open over a played level: its panels are drawn, plain swipes still play, and it
// changes nothing of the game, so the run's recording replays headless (without it) to the bit.
TEST_F(WindowTest, TheEditorViewShowsItsPanelsAndLeavesTheGameAlone) {
    ProgramRun r = Play("0.3 press Start\n1 swipe Tank_2 0 0.1\n",
                        "--editor --pick Tank_2 --shots 2:editor.png --exit-after 2.5 --record run.rec");
    ASSERT_EQ(r.status, 0) << r.err;
    nlohmann::json summary = nlohmann::json::parse(r.out);
    ASSERT_EQ(summary["roadTanks"].size(), 1u) << "a plain swipe is the game's: " << r.out;

    Image shot;
    ASSERT_TRUE(shot.Load(dir_ / "editor.png"));
    // The hierarchy panel's dark face at the top left, where the game shows its bright yard or sky.
    auto panel = shot.Mean(215, 250, 4);
    EXPECT_LT(panel[0] + panel[1] + panel[2], 1.2) << panel[0] << " " << panel[1] << " " << panel[2];

    ProgramRun replay = RunInShell(kProgram + " sim --replay run.rec", dir_);
    ASSERT_EQ(replay.status, 0) << replay.err;
    nlohmann::json replayed = nlohmann::json::parse(replay.out);
    EXPECT_EQ(replayed["replay"]["matches"], true);
    EXPECT_EQ(replayed["stateHash"], summary["stateHash"]);
}

TEST_F(WindowTest, AFingerSwipesAsTheMouseDoes) {
    // The same taps and swipe by mouse and by finger end in the same state, to the bit.
    const std::string script = "0.3 press Start\n1 swipe Tank_2 0 0.1\n";
    ProgramRun mouse = Play(script, "--exit-after 2");
    ProgramRun finger = Play(script, "--touch --exit-after 2");
    ASSERT_EQ(mouse.status, 0) << mouse.err;
    ASSERT_EQ(finger.status, 0) << finger.err;
    nlohmann::json a = nlohmann::json::parse(mouse.out), b = nlohmann::json::parse(finger.out);
    EXPECT_EQ(b["roadTanks"], nlohmann::json::array({"Tank_2"})) << finger.out;
    EXPECT_EQ(a["stateHash"], b["stateHash"]);
}

TEST_F(WindowTest, EscapeTwiceQuitsCleanly) {
    // Esc pauses, Esc again quits: the run ends as a quit, with its summary, its store written
    // and status 0.
    ProgramRun r = Play("0.3 press Start\n0.6 hold Escape 0.1\n0.6 hold Escape 0.1\n", "");
    ASSERT_EQ(r.status, 0) << r.err;
    nlohmann::json summary = nlohmann::json::parse(r.out);
    EXPECT_EQ(summary["stoppedBy"], "quit");
    EXPECT_EQ(summary["status"], "PLAY");
    EXPECT_TRUE(fs::exists(dir_ / "store.sqlite"));
}

TEST(WindowWithoutDisplay, PlaySaysSoInOneLineAndScriptsPlayFallsBack) {
    const fs::path dir = fs::temp_directory_path() / ("yf-nodisplay-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    ProgramRun r = RunInShell("env -u DISPLAY -u WAYLAND_DISPLAY " + kProgram + " play", dir);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_NE(r.err.find("yardfront play: no display"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("xvfb-run"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("yardfront sim"), std::string::npos) << r.err;

#ifndef YF_SANITIZED_RUN
    // The front door still plays: the headless autoplayer's summary comes out.
    const fs::path build = fs::path(YF_YARDFRONT).parent_path();
    ProgramRun front = RunInShell("env -u DISPLAY -u WAYLAND_DISPLAY YF_BUILD_DIR='" + build.string() + "' '" +
                                      std::string(YF_SOURCE_DIR) + "/scripts/play'",
                                  dir);
    EXPECT_EQ(front.status, 0) << front.err;
    EXPECT_NE(front.err.find("the autoplayer plays three levels headless instead"), std::string::npos) << front.err;
    nlohmann::json summary = nlohmann::json::parse(front.out, nullptr, false);
    ASSERT_FALSE(summary.is_discarded()) << front.out;
    EXPECT_TRUE(summary.contains("autoplay")) << front.out;
#endif
    fs::remove_all(dir);
}

}  // namespace
}  // namespace yf::test
