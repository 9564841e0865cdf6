// The committed recordings of the shipped game replay to the state hash they were made with. A change
// that is meant to keep the game's behaviour must keep them green; a deliberate change of behaviour,
// content or hash records them again with tests/fixtures/recordings/record, in the same commit.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/Commands.h"

namespace yf::app {
namespace {

std::filesystem::path RecordingsDir() { return std::filesystem::path(YF_SOURCE_DIR) / "tests/fixtures/recordings"; }

std::vector<std::string> Recordings() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(RecordingsDir()))
        if (entry.path().extension() == ".rec") names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class GoldenRecording : public testing::TestWithParam<std::string> {};

TEST_P(GoldenRecording, ReplaysToItsStateHash) {
    std::istringstream in;
    std::ostringstream out, err;
    const std::string path = (RecordingsDir() / GetParam()).string();
    const std::vector<std::string> args = {"sim", "--replay", path, "--quiet"};
    const int status = RunYardfront(args, in, out, err);
    ASSERT_EQ(status, kExitOk) << err.str();
    EXPECT_TRUE(nlohmann::json::parse(out.str())["replay"]["matches"].get<bool>()) << err.str();
}

INSTANTIATE_TEST_SUITE_P(Shipped, GoldenRecording, testing::ValuesIn(Recordings()),
                         [](const testing::TestParamInfo<std::string>& info) {
                             std::string name = info.param.substr(0, info.param.find('.'));
                             std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(c); }, '_');
                             return name;
                         });

TEST(GoldenRecordings, CoverEveryShippedLevel) { EXPECT_GE(Recordings().size(), 9u); }

}  // namespace
}  // namespace yf::app
