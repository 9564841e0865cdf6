// Every level of the shipped content, each on its own: left alone it is lost, and the autoplayer
// wins it. The list comes from the content, so a new level is covered without a new line here.
// A frame of 1/60 s keeps these cheap; the levels' outcomes are the same as at 1/240 s.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Commands.h"
#include "GameContent.h"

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

TEST(ShippedContent, Validates) {
    std::istringstream in;
    std::ostringstream out, err;
    const std::vector<std::string> args{"validate"};
    EXPECT_EQ(RunYardfront(args, in, out, err), kExitOk) << out.str();
    EXPECT_FALSE(ShippedLevels().empty());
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
