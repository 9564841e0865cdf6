#include "sim/Recording.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace yf::app {
namespace {

const char* kHeader =
    R"({"recording":"yardfront","version":1,"content":"built-in","contentHash":"00ff","seed":7,"dt":0.01666666753590107,"level":1})";
const char* kEnd = R"({"end":true,"frames":90,"stoppedBy":"quit","stateHash":"abcd"})";

TEST(Recording, TextKeepsEveryValueExactly) {
    Recording rec;
    rec.contentSource = "my levels";
    rec.contentHash = "0123456789abcdef";
    rec.seed = 18446744073709551615ull;
    rec.frameDuration = 1.0f / 240.0f;
    rec.startLevel = 3;
    InputGroup press;
    press.frame = 4;
    press.ops.push_back({InputOp::Kind::PRESS, "Next level", {}, Key::None, false});
    press.event = nlohmann::ordered_json{{"frame", 4}, {"t", 0.016667}, {"event", "press"}, {"done", true}};
    InputGroup drag;
    drag.frame = 9;
    // Pixels that have no short decimal form.
    drag.ops.push_back({InputOp::Kind::DOWN, "", {std::nextafter(540.3f, 1e9f), 1e-7f}, Key::None, false});
    drag.ops.push_back({InputOp::Kind::KEY, "", {}, Key::LeftShift, true});
    InputGroup up;
    up.frame = 10;
    up.ops.push_back({InputOp::Kind::UP, "", {-3.25f, 1919.999f}, Key::None, false});
    rec.groups = {press, drag, up};
    rec.frames = 11;
    rec.stoppedBy = "won";
    rec.stateHash = "feed";

    RecordingParse p = ParseRecording(rec.ToText());
    ASSERT_TRUE(p.errors.empty()) << p.errors[0].line << ": " << p.errors[0].message;
    const Recording& r = p.recording;
    EXPECT_EQ(r.contentSource, rec.contentSource);
    EXPECT_EQ(r.contentHash, rec.contentHash);
    EXPECT_EQ(r.seed, rec.seed);
    EXPECT_EQ(r.frameDuration, rec.frameDuration);
    EXPECT_EQ(r.startLevel, 3);
    EXPECT_EQ(r.frames, 11u);
    EXPECT_EQ(r.stoppedBy, "won");
    EXPECT_EQ(r.stateHash, "feed");
    ASSERT_EQ(r.groups.size(), 3u);
    EXPECT_EQ(r.groups[0].ops[0].label, "Next level");
    EXPECT_EQ(*r.groups[0].event, *press.event);
    EXPECT_EQ(r.groups[1].frame, 9u);
    EXPECT_EQ(r.groups[1].ops[0].screen, drag.ops[0].screen);
    EXPECT_EQ(r.groups[1].ops[1].key, Key::LeftShift);
    EXPECT_TRUE(r.groups[1].ops[1].held);
    EXPECT_FALSE(r.groups[1].event);
    EXPECT_EQ(r.groups[2].ops[0].kind, InputOp::Kind::UP);
    EXPECT_EQ(r.groups[2].ops[0].screen, up.ops[0].screen);
    // Written again, it is the same text.
    EXPECT_EQ(r.ToText(), rec.ToText());
}

struct BadRecording {
    std::string body;  // the lines between the header and the end line
    int line;          // the line the message names
    const char* message;
};

class RecordingErrors : public ::testing::TestWithParam<BadRecording> {};

TEST_P(RecordingErrors, NameTheLine) {
    const BadRecording& c = GetParam();
    std::string text = std::string(kHeader) + "\n" + c.body + std::string(kEnd) + "\n";
    RecordingParse p = ParseRecording(text);
    ASSERT_FALSE(p.errors.empty()) << c.body;
    EXPECT_EQ(p.errors[0].line, c.line) << p.errors[0].message;
    EXPECT_NE(p.errors[0].message.find(c.message), std::string::npos) << p.errors[0].message;
}

INSTANTIATE_TEST_SUITE_P(
    Recording, RecordingErrors,
    ::testing::Values(
        BadRecording{"{\"frame\":3,\"input\":[]}\nnot json\n", 3, "not a JSON object"},
        BadRecording{"{\"frame\":-3,\"input\":[]}\n", 2, "\"frame\" must be a whole number"},
        BadRecording{"{\"input\":[]}\n", 2, "missing \"frame\""},
        BadRecording{"{\"frame\":5,\"input\":[]}\n{\"frame\":4,\"input\":[]}\n", 3, "comes before the frame"},
        BadRecording{"{\"frame\":5,\"input\":{\"press\":\"Start\"}}\n", 2, "must be a list"},
        BadRecording{"{\"frame\":5,\"input\":[{\"jump\":1}]}\n", 2, "unknown input operation"},
        BadRecording{"{\"frame\":5,\"input\":[{\"down\":[1]}]}\n", 2, "down takes a screen point"},
        BadRecording{"{\"frame\":5,\"input\":[{\"up\":[1,\"y\"]}]}\n", 2, "up takes a screen point"},
        BadRecording{"{\"frame\":5,\"input\":[{\"press\":3}]}\n", 2, "press takes a button label"},
        BadRecording{"{\"frame\":5,\"input\":[{\"key\":\"Fn\",\"held\":true}]}\n", 2, "unknown key 'Fn'"},
        BadRecording{"{\"frame\":5,\"input\":[{\"key\":\"L\"}]}\n", 2, "\"held\": true or false"},
        BadRecording{"{\"frame\":5,\"input\":[],\"event\":3}\n", 2, "\"event\" must be a trace line"},
        BadRecording{"{\"frame\":95,\"input\":[]}\n", 3, "ends the run before the input of frame 95"}));

TEST(Recording, HeaderAndEndAreChecked) {
    auto first = [](const std::string& text) {
        RecordingParse p = ParseRecording(text);
        return p.errors.empty() ? std::string("no error") : std::to_string(p.errors[0].line) + ": " + p.errors[0].message;
    };
    EXPECT_EQ(first(""), "1: the recording is empty");
    EXPECT_NE(first("{\"frame\":1,\"input\":[]}\n").find("1: the first line must be a yardfront recording"),
              std::string::npos);
    std::string header = kHeader;
    EXPECT_NE(first(header + "\n{\"frame\":1,\"input\":[]}\n").find("2: the recording has no end line"),
              std::string::npos);
    EXPECT_NE(first(header + "\n" + kEnd + "\n{\"frame\":1,\"input\":[]}\n").find("3: nothing may follow the end line"),
              std::string::npos);
    std::string future = header;
    future.replace(future.find("\"version\":1"), 11, "\"version\":9");
    EXPECT_NE(first(future + "\n" + kEnd + "\n").find("1: version 9 is not known"), std::string::npos);
    std::string slow = header;
    slow.replace(slow.find("\"dt\":0.01666666753590107"), 24, "\"dt\":5");
    EXPECT_NE(first(slow + "\n" + kEnd + "\n").find("1: \"dt\" must be a frame duration"), std::string::npos);
    EXPECT_NE(first(header + "\n{\"end\":true,\"frames\":900000000000,\"stoppedBy\":\"quit\",\"stateHash\":\"ab\"}\n")
                  .find("2: \"frames\" 900000000000 is more than a replay runs"),
              std::string::npos);
    // Blank lines and Windows line ends are fine.
    EXPECT_EQ(first(header + "\r\n\r\n" + kEnd + "\r\n"), "no error");
}

}  // namespace
}  // namespace yf::app
