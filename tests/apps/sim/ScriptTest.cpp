/*
 * Checks how ParseScript turns lines of a time, a verb and its arguments into actions, and bad
 * lines into errors that carry their line number. A bad line adds an error and no action, and
 * parsing goes on with the next one. Times may repeat but not go back, and actions stay in file
 * order.
 */
#include "sim/Script.h"

#include <gtest/gtest.h>

namespace yf::app {
namespace {

TEST(Script, ParsesEveryActionWithCommentsAndBlankLines) {
    ScriptParse p = ParseScript(
        "# a comment line\n"
        "\n"
        "0.2  press Start          # the menu's button\n"
        "0.5 press Next level\r\n"
        "0.5 press \"Say # hi\"\n"
        "1.0  swipe Tank_3 0 0.2\n"
        "1.5  down 0.4 0.5\n"
        "1.6  up 0.4 0.7\n"
        "2.0  hold L 0.5\n"
        "2    wait status:FAIL\n"
        "2    wait 1.5\n"
        "90   quit\n");
    ASSERT_TRUE(p.errors.empty()) << p.errors[0].line << ": " << p.errors[0].message;
    const auto& a = p.script.actions;
    ASSERT_EQ(a.size(), 10u);
    EXPECT_EQ(a[0].verb, ScriptVerb::PRESS);
    EXPECT_EQ(a[0].text, "Start");
    EXPECT_EQ(a[0].line, 3);
    EXPECT_DOUBLE_EQ(a[0].time, 0.2);
    // An unquoted label runs to the end of its line, spaces included, and the carriage return of
    // \r\n is not part of it.
    EXPECT_EQ(a[1].text, "Next level");
    // Inside quotes a # belongs to the label; outside them, as after Start, it begins a comment.
    EXPECT_EQ(a[2].text, "Say # hi");
    EXPECT_EQ(a[3].verb, ScriptVerb::SWIPE);
    EXPECT_EQ(a[3].text, "Tank_3");
    EXPECT_DOUBLE_EQ(a[3].y, 0.2);
    EXPECT_EQ(a[4].verb, ScriptVerb::DOWN);
    EXPECT_DOUBLE_EQ(a[4].x, 0.4);
    EXPECT_EQ(a[5].verb, ScriptVerb::UP);
    EXPECT_DOUBLE_EQ(a[5].y, 0.7);
    EXPECT_EQ(a[6].verb, ScriptVerb::HOLD);
    EXPECT_EQ(a[6].key, Key::L);
    EXPECT_DOUBLE_EQ(a[6].seconds, 0.5);
    EXPECT_EQ(a[7].verb, ScriptVerb::WAIT);
    // A wait holds either a condition or a number of seconds; the next wait, given 1.5, has no
    // condition.
    ASSERT_TRUE(a[7].condition);
    EXPECT_EQ(a[7].condition->ToString(), "status:FAIL");
    EXPECT_EQ(a[8].verb, ScriptVerb::WAIT);
    EXPECT_FALSE(a[8].condition);
    EXPECT_DOUBLE_EQ(a[8].seconds, 1.5);
    EXPECT_EQ(a[9].verb, ScriptVerb::QUIT);
    EXPECT_EQ(a[9].line, 12);
    EXPECT_TRUE(p.script.quits());
}

struct BadLine {
    const char* text;
    const char* message;  // a part of the expected message
};

class ScriptErrors : public ::testing::TestWithParam<BadLine> {};

// Each bad line is preceded by a good one, so the number shows the line is counted, not guessed.
TEST_P(ScriptErrors, NameTheLine) {
    // The good line also sets the time to 0.1, which is what makes the row with 0.05 come too
    // early.
    std::string text = std::string("0.1 press Start\n\n") + GetParam().text + "\n";
    ScriptParse p = ParseScript(text);
    ASSERT_EQ(p.errors.size(), 1u) << GetParam().text;
    EXPECT_EQ(p.errors[0].line, 3);
    EXPECT_NE(p.errors[0].message.find(GetParam().message), std::string::npos) << p.errors[0].message;
}

// A label that is only a comment counts as missing, and a quoted verb is not accepted as a verb.
// In the last rows only the bytes that do not form text are escaped: \xc3 opens a two-byte UTF-8
// sequence that \x28 cannot continue, so it is escaped while the bracket stays as it is, and
// \xe2\x82 is a three-byte sequence cut short, so both bytes are escaped.
INSTANTIATE_TEST_SUITE_P(
    Script, ScriptErrors,
    ::testing::Values(BadLine{"1 jump", "unknown action 'jump'"}, BadLine{"1", "an action must follow"},
                      BadLine{"soon press Start", "'soon' is not a time"}, BadLine{"-1 quit", "'-1' is not a time"},
                      BadLine{"inf quit", "'inf' is not a time"}, BadLine{"0.05 quit", "earlier than"},
                      BadLine{"1 press", "press needs a button label"}, BadLine{"1 press   # c", "needs a button"},
                      BadLine{"1 quit now", "quit takes no arguments"}, BadLine{"1 swipe Tank 0", "NAME DX DY"},
                      BadLine{"1 swipe Tank 0 up", "DY: 'up' is not a number"},
                      BadLine{"1 down 1e300 0.5", "down X: '1e300' is outside -1000..1000"},
                      BadLine{"1 swipe Tank 0 -2000", "swipe DY: '-2000' is outside -1000..1000"},
                      BadLine{"1 down 0.5", "X Y"}, BadLine{"1 up 0.5 0.5 0.5", "got more"},
                      BadLine{"1 hold L", "KEY SECONDS"}, BadLine{"1 hold L -2", "must not be negative"},
                      BadLine{"1 hold Fn 1", "unknown key 'Fn'"},
                      BadLine{"1 wait", "a condition"}, BadLine{"1 wait status:WON", "MENU, PLAY"},
                      BadLine{"1 wait -2", "must not be negative"}, BadLine{"1 wait 1 2", "got more"},
                      BadLine{"1 wait panel:shop", "panel must be menuPanel"},
                      BadLine{"1 press \"Start", "unclosed quote"}, BadLine{"1 \"quit\"", "unknown action"},
                      // A run no longer than --seconds allows.
                      BadLine{"1e9 quit", "time 1e9 is beyond the longest run (1e7 s"},
                      BadLine{"1 wait 1e8", "wait SECONDS is beyond the longest run"},
                      BadLine{"1 hold L 1e8", "hold SECONDS is beyond the longest run"},
                      // Bytes that are not text are shown escaped, never raw.
                      BadLine{"1 j\xff\x1b[2Jump", "unknown action 'j\\xFF\\x1B[2Jump'"},
                      BadLine{"\xc3\x28 quit", "'\\xC3(' is not a time"},
                      BadLine{"1 wait won:\xe2\x82", "'won:\\xE2\\x82'"}));

// Old Mac line ends split lines as Unix and Windows ones do.
TEST(Script, LoneCarriageReturnsEndLines) {
    ScriptParse p = ParseScript("0.1 press Start\r0.2 press Next level\r\n0.3 jump\r0.4 quit");
    ASSERT_EQ(p.errors.size(), 1u);
    EXPECT_EQ(p.errors[0].line, 3);
    ASSERT_EQ(p.script.actions.size(), 3u);
    EXPECT_EQ(p.script.actions[1].text, "Next level");
    EXPECT_EQ(p.script.actions[2].line, 4);
}

TEST(Script, ListsEveryBadLine) {
    // The last line has a known verb but goes back from time 2 to time 1, so it is the third
    // error.
    ScriptParse p = ParseScript("1 jump\n2 press Start\n3 fly\n1 quit\n");
    ASSERT_EQ(p.errors.size(), 3u);
    EXPECT_EQ(p.errors[0].line, 1);
    EXPECT_EQ(p.errors[1].line, 3);
    EXPECT_EQ(p.errors[2].line, 4);
}

TEST(Script, EqualTimesKeepFileOrder) {
    // Three actions share time 1, so only their order in the file can tell them apart.
    ScriptParse p = ParseScript("1 press A\n1 press B\n1 quit");
    ASSERT_TRUE(p.errors.empty());
    ASSERT_EQ(p.script.actions.size(), 3u);
    EXPECT_EQ(p.script.actions[1].text, "B");
}

}  // namespace
}  // namespace yf::app
