/*
 * Checks the text form of a recording: a header line, input lines in frame order and an end line
 * that closes the run. One test writes a recording with ToText and reads it back through
 * ParseRecording; the others put handwritten lines around or between the shared header and end,
 * and check the line number and wording of the errors. Deeply nested input is parsed on a thread
 * with a small stack, so recursion that grows with the input would show as a crash.
 */
#include "sim/Recording.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <cmath>
#include <functional>
#include <string>

namespace yf::app {
namespace {

// HeaderAndEndAreChecked finds the version and dt members in this text by their exact spelling and
// replaces 11 and 24 characters, so a change here needs the same change there.
const char* kHeader =
    R"({"recording":"yardfront","version":1,"content":"built-in","contentHash":"00ff","seed":7,"dt":0.01666666753590107,"level":1})";
// The 90 frames are the bound that the frame 95 row of the error table runs past; the other
// handwritten input stays below it.
const char* kEnd = R"({"end":true,"frames":90,"stoppedBy":"quit","stateHash":"abcd"})";

TEST(Recording, TextKeepsEveryValueExactly) {
    Recording rec;
    rec.contentSource = "my levels";
    rec.contentHash = "0123456789abcdef";
    // This is 2^64 - 1, the largest 64-bit seed. A double cannot hold it exactly, so a reader or
    // writer that went through one would change it.
    rec.seed = 18446744073709551615ull;
    // 1/240 has no finite binary or decimal form, so the equality below holds only if enough
    // digits are written to give back the same float.
    rec.frameDuration = 1.0f / 240.0f;
    rec.startLevel = 3;
    rec.screenSize = Vector2{540, 960};
    InputGroup press;
    press.frame = 4;
    press.ops.push_back({InputOp::Kind::PRESS, "Next level", {}, Key::None, false});
    // Only this group carries an event, so the drag group can show that a missing event is read
    // back as missing.
    press.event = nlohmann::ordered_json{{"frame", 4}, {"t", 0.016667}, {"event", "press"}, {"done", true}};
    InputGroup drag;
    drag.frame = 9;
    // Pixels that have no short decimal form.
    drag.ops.push_back({InputOp::Kind::DOWN, "", {std::nextafter(540.3f, 1e9f), 1e-7f}, Key::None, false});
    // A second operation in the same group, to show that one frame keeps several operations in
    // their order.
    drag.ops.push_back({InputOp::Kind::KEY, "", {}, Key::LeftShift, true});
    InputGroup up;
    up.frame = 10;
    up.ops.push_back({InputOp::Kind::UP, "", {-3.25f, 1919.999f}, Key::None, false});
    rec.groups = {press, drag, up};
    rec.frames = 11;
    rec.stoppedBy = "won";
    rec.stateHash = "feed";

    RecordingParse p = ParseRecording(rec.ToText());
    // The streamed message is evaluated only when the assertion fails, so errors[0] is not read
    // from an empty list.
    ASSERT_TRUE(p.errors.empty()) << p.errors[0].line << ": " << p.errors[0].message;
    const Recording& r = p.recording;
    EXPECT_EQ(r.contentSource, rec.contentSource);
    EXPECT_EQ(r.contentHash, rec.contentHash);
    EXPECT_EQ(r.seed, rec.seed);
    EXPECT_EQ(r.frameDuration, rec.frameDuration);
    EXPECT_EQ(r.startLevel, 3);
    ASSERT_TRUE(r.screenSize);
    EXPECT_EQ(*r.screenSize, (Vector2{540, 960}));
    EXPECT_EQ(r.frames, 11u);
    EXPECT_EQ(r.stoppedBy, "won");
    EXPECT_EQ(r.stateHash, "feed");
    // Fatal, because the lines below index the groups and would read past the end if one were
    // lost.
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

    // Without a window's screen the header has none; a screen that is no size is refused.
    rec.screenSize.reset();
    EXPECT_EQ(rec.ToText().find("\"screen\""), std::string::npos);
    std::string text = rec.ToText();
    // Goes in just before the level member, so the header is still well-formed JSON and the zero
    // width is what gets refused.
    text.insert(text.find("\"level\""), "\"screen\":[0,960],");
    RecordingParse bad = ParseRecording(text);
    ASSERT_FALSE(bad.errors.empty());
    EXPECT_EQ(bad.errors[0].line, 1);
    EXPECT_NE(bad.errors[0].message.find("\"screen\" must be the pointer's screen size"), std::string::npos)
        << bad.errors[0].message;
}

struct BadRecording {
    std::string body;  // the lines between the header and the end line
    int line;          // the line the message names
    // A part of the first error's message, so rows need not repeat its whole wording.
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
        BadRecording{"{\"frame\":95,\"input\":[]}\n", 3, "ends the run before the input of frame 95"},
        BadRecording{"{\"frame\":5,\"input\":[{\"key\":\"\xff\",\"held\":true}]}\n", 2, "not a JSON object"},
        BadRecording{"{\"frame\":5,\"input\":[{\"key\":\"\\u001b[2J\",\"held\":true}]}\n", 2,
                     "unknown key '\\x1B[2J'"},
        BadRecording{"{\"frame\":5,\"input\":[" + std::string(257, '[') + std::string(257, ']') + "]}\n", 2,
                     "the line nests deeper than 256 levels"}));

// Runs fn on a thread with a small stack, as a crafted file would meet a program with little room:
// anything that recursed once per level of a deep value would overflow it.
void OnSmallStack(std::function<void()> fn) {
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, 512 * 1024);
    pthread_t thread;
    // A lambda without captures converts to the plain function pointer that pthread_create takes;
    // fn travels through the void pointer instead.
    auto run = [](void* f) -> void* {
        (*static_cast<std::function<void()>*>(f))();
        return nullptr;
    };
    // The thread uses fn by address, so the join must come before this function returns. A failure
    // here leaves only this helper; the caller goes on with an empty result, which its check of
    // the error count catches.
    ASSERT_EQ(pthread_create(&thread, &attr, run, &fn), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
}

TEST(Recording, DeepNestingIsRefusedWithAShortMessage) {
    const std::string header = kHeader;
    const std::string deepOp = "{\"frame\":5,\"input\":[" + std::string(50000, '[') + std::string(50000, ']') + "]}";
    const std::string deepEvent =
        "{\"frame\":6,\"input\":[],\"event\":{\"a\":" + std::string(200000, '[') + std::string(200000, ']') + "}}";
    // Just within the limit, an unknown operation is quoted by an excerpt, not whole.
    const std::string wideOp = "{\"frame\":7,\"input\":[{\"fly\":\"" + std::string(100000, 'x') + "\"}]}";
    RecordingParse p;
    // The worker thread fills p and is joined before OnSmallStack returns, so the checks below
    // read it without a lock.
    OnSmallStack([&] { p = ParseRecording(header + "\n" + deepOp + "\n" + deepEvent + "\n" + wideOp + "\n" + kEnd + "\n"); });
    // A refused line does not stop the parse: the three bad lines give one error each, in file
    // order.
    ASSERT_EQ(p.errors.size(), 3u);
    EXPECT_EQ(p.errors[0].line, 2);
    EXPECT_EQ(p.errors[0].message, "the line nests deeper than 256 levels");
    EXPECT_EQ(p.errors[1].line, 3);
    EXPECT_EQ(p.errors[1].message, "the line nests deeper than 256 levels");
    EXPECT_EQ(p.errors[2].line, 4);
    EXPECT_NE(p.errors[2].message.find("unknown input operation {\"fly\":\"xxx"), std::string::npos);
    // The quoted value holds 100000 characters, so this bound fails if the message carries the
    // operation whole.
    EXPECT_LT(p.errors[2].message.size(), 200u) << p.errors[2].message;
    // Brackets inside a text are not nesting.
    RecordingParse quoted = ParseRecording(header + "\n{\"frame\":1,\"input\":[{\"press\":\"" +
                                           std::string(1000, '[') + "\"}]}\n" + kEnd + "\n");
    EXPECT_TRUE(quoted.errors.empty()) << quoted.errors[0].message;
}

TEST(Recording, HeaderAndEndAreChecked) {
    // Joins the first error's line and message into one string, such as "2: ...", so each check
    // below covers both the place and the wording.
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
    // Blank lines, Windows and old Mac line ends are fine.
    EXPECT_EQ(first(header + "\r\n\r\n" + kEnd + "\r\n"), "no error");
    // Two lone carriage returns leave a blank line between header and end, just as the doubled
    // \r\n does above.
    EXPECT_EQ(first(header + "\r\r" + kEnd + "\r"), "no error");
}

}  // namespace
}  // namespace yf::app
