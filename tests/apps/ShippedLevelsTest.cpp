// Every level of the shipped content, each on its own: left alone it is lost, and the autoplayer
// wins it. The list comes from the content, so a new level is covered without a new line here.
// A frame of 1/60 s keeps these cheap; the levels' outcomes are the same as at 1/240 s.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <unistd.h>

#include "cli/Commands.h"
#include "sim/GameContent.h"

namespace yf::app {
namespace {

constexpr const char* kFrame = "0.016666668";

std::vector<int> ShippedLevels() {
    GameContent content = LoadGameContent("");
    std::vector<int> levels;
    const int count = content.library ? LevelTemplateCount(*content.library) : 0;
    for (int i = 0; i < count; ++i) levels.push_back(i);
    return levels;
}

// The levels the autoplayer must win here: all of them, but under the sanitizers the first only.
std::vector<int> AutoplayedLevels() {
    std::vector<int> levels = ShippedLevels();
#ifdef YF_SANITIZED_RUN
    if (levels.size() > 1) levels.resize(1);
#endif
    return levels;
}

nlohmann::json Sim(std::vector<std::string> args, const std::string& script = "") {
    std::istringstream in(script);
    std::ostringstream out, err;
    args.insert(args.begin(), "sim");
    int status = RunYardfront(args, in, out, err);
    EXPECT_EQ(status, kExitOk) << err.str();
    return status == kExitOk ? nlohmann::json::parse(out.str()) : nlohmann::json::object();
}

std::string TempPath(const std::string& name) {
    return (std::filesystem::temp_directory_path() / ("yf_shipped_" + std::to_string(::getpid()) + "_" + name)).string();
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(ShippedContent, Validates) {
    std::istringstream in;
    std::ostringstream out, err;
    const std::vector<std::string> args{"validate"};
    EXPECT_EQ(RunYardfront(args, in, out, err), kExitOk) << out.str();
    EXPECT_FALSE(ShippedLevels().empty());
}

// The built-in content's identity is computed when the program is built; it must be the one the
// same files give when read as a folder, or no recording made of one would replay on the other.
TEST(ShippedContent, HasTheHashItsFolderHas) {
    EXPECT_EQ(LoadGameContent("").hash, LoadGameContent(std::string(YF_SOURCE_DIR) + "/content").hash);
}

// A scripted run through the first level into the second, with fights on the road: twice the
// same bytes in summary and trace, and its recording replays to that trace.
TEST(ShippedContent, ScriptedRunRepeatsToTheByteAndReplays) {
    const std::string script =
        "0.2 press Start\n0.3 wait status:PLAY\n0.3 swipe Tank_2 -0.1 0\n1.2 swipe Tank_3 0 -0.1\n"
        "1.2 wait won:1\n1.2 wait 0.5\n1.2 swipe Tank_6 0 -0.2\n1.2 wait 3\n1.2 quit\n";
    auto run = [&](const std::string& trace, std::vector<std::string> extra) {
        std::vector<std::string> args{"--seed", "9", "--dt", kFrame, "--script", "-", "--trace", TempPath(trace)};
        args.insert(args.end(), extra.begin(), extra.end());
        std::istringstream in(script);
        std::ostringstream out, err;
        args.insert(args.begin(), "sim");
        EXPECT_EQ(RunYardfront(args, in, out, err), kExitOk) << err.str();
        return out.str();
    };
    const std::string first = run("a.jsonl", {"--record", TempPath("run.rec")});
    const std::string second = run("b.jsonl", {});
    EXPECT_EQ(first, second);
    const std::string trace = ReadFile(TempPath("a.jsonl"));
    EXPECT_EQ(ReadFile(TempPath("b.jsonl")), trace);
    EXPECT_NE(trace.find(R"("fight":{"tank")"), std::string::npos) << "the run reaches a fight";
    nlohmann::json summary = nlohmann::json::parse(first);
    EXPECT_EQ(summary["levelsWon"], 1);

    std::istringstream none;
    std::ostringstream out, err;
    const std::vector<std::string> replay{"sim", "--replay", TempPath("run.rec"), "--trace", TempPath("c.jsonl")};
    ASSERT_EQ(RunYardfront(replay, none, out, err), kExitOk) << err.str();
    EXPECT_EQ(ReadFile(TempPath("c.jsonl")), trace);
    EXPECT_EQ(nlohmann::json::parse(out.str())["stateHash"], summary["stateHash"]);
    for (const char* f : {"a.jsonl", "b.jsonl", "c.jsonl", "run.rec"}) std::filesystem::remove(TempPath(f));
}

class ShippedLevel : public ::testing::TestWithParam<int> {};

TEST_P(ShippedLevel, IsLostWithoutASwipe) {
    const std::string level = std::to_string(GetParam());
    nlohmann::json s = Sim({"--level", level, "--dt", kFrame, "--script", "-", "--until", "lost", "--seconds", "300"},
                           "0 press Start\n");
    EXPECT_EQ(s["stoppedBy"], "until");
    EXPECT_EQ(s["outcome"], "lost");
    EXPECT_EQ(s["levelIndex"], GetParam());
}

class AutoplayedLevel : public ::testing::TestWithParam<int> {};

TEST_P(AutoplayedLevel, IsWonByTheAutoplayer) {
    const std::string level = std::to_string(GetParam());
    nlohmann::json s = Sim({"--level", level, "--dt", kFrame, "--autoplay", "--levels", "1", "--jobs", "2", "--quiet"});
    const nlohmann::json& a = s["autoplay"];
    EXPECT_EQ(a["outcome"], "won") << a;
    ASSERT_FALSE(a["levels"].empty());
    EXPECT_EQ(a["levels"][0]["level"], GetParam());
    EXPECT_EQ(a["levels"][0]["won"], true);
    EXPECT_FALSE(a["levels"][0]["swipes"].empty());
}

std::string LevelName(const ::testing::TestParamInfo<int>& info) { return "Level" + std::to_string(info.param); }
INSTANTIATE_TEST_SUITE_P(Shipped, ShippedLevel, ::testing::ValuesIn(ShippedLevels()), LevelName);
INSTANTIATE_TEST_SUITE_P(Shipped, AutoplayedLevel, ::testing::ValuesIn(AutoplayedLevels()), LevelName);

}  // namespace
}  // namespace yf::app
