/*
 * Runs the yardfront command line inside the test process and checks what a caller sees: exit
 * status, both output streams, and the files a run writes. Each test goes through one helper that
 * feeds arguments and standard input to RunYardfront and captures the rest, so no child process is
 * started. Wrong flags, refused outputs and script outcomes are tables of rows with one test body
 * each; longer scenarios record, replay or repeat runs and compare the results. Tests that need
 * files make a private temporary folder first, fill it, run, and read it back before the folder
 * goes out of scope. Error texts are matched by part and summaries as parsed JSON, so rewording a
 * message or changing a default in the program can fail tests here.
 */
#include "cli/Commands.h"
#include "cli/GameRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <sqlite3.h>
#include <unistd.h>

namespace yf::app {
namespace {

// Result of one run. The status starts at -1 and is replaced by what RunYardfront returns.
struct Invocation {
    int status = -1;
    std::string out;
    std::string err;
};

// The input string stands in for standard input, which is what a "-" after --script or --replay
// reads; left out, the command sees an input that is at its end at once. Fresh streams are made on
// each call, so output of two runs in one test never mixes.
Invocation Yardfront(std::vector<std::string> args, const std::string& input = "") {
    std::istringstream in(input);
    std::ostringstream out, err;
    Invocation r;
    r.status = RunYardfront(args, in, out, err);
    r.out = out.str();
    r.err = err.str();
    return r;
}

// YF_SOURCE_DIR has to be defined by the build as a string. Turning it into std::string first is
// what lets the + operators join the pieces.
std::string Fixture(const char* name) { return std::string(YF_SOURCE_DIR) + "/tests/fixtures/" + name; }

// Binary mode keeps the bytes as they are on disk, which the before-and-after comparisons rely on.
// A file that cannot be opened gives an empty string, not an error, so a comparison with a known
// non-empty text also proves that the file exists.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A folder of its own per test, removed afterwards.
class TempDir {
public:
    // Must be built inside a running test, since current_test_info() is null elsewhere. The
    // process id keeps test programs running side by side apart, and the test name separates tests
    // within one program.
    TempDir() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        path_ = std::filesystem::temp_directory_path() /
                ("yf_app_" + std::to_string(::getpid()) + "_" + info->name());
        // A folder left by an earlier process with the same id would bring stale files into the
        // test, so it is cleared first. create_directories is needed because the name of a
        // parameterised test contains a slash, as in RefusedBeforeAnythingIsWritten/3, which makes
        // the path two levels deep.
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempDir() { std::filesystem::remove_all(path_); }
    // Gives a string, not a path, so the result goes straight into an argument list. The / binds
    // tighter than +, so "'" + dir / "no" + "'" joins the finished path with its quotes.
    std::string operator/(const char* name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

// One command line that must be refused, with the text that must show up in standard error.
struct BadFlags {
    std::vector<std::string> args;
    const char* message;  // a part of the expected message
};

// Carries no state of its own; it only ties the rows below to the test body.
class CommandLineErrors : public ::testing::TestWithParam<BadFlags> {};

// Standard output has to stay empty, so a caller that pipes it never takes an error text for a
// result. The message is searched for anywhere in standard error, which lets a row give just the
// part that matters.
TEST_P(CommandLineErrors, ExitTwoNamingTheFlag) {
    Invocation r = Yardfront(GetParam().args);
    EXPECT_EQ(r.status, kExitUsage);
    EXPECT_NE(r.err.find(GetParam().message), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
}

// Rows come in near pairs that fix where one rule ends. "--seconds -1" takes -1 as the value and
// fails on its range, while "--seed --dt 1" does not take --dt as a value and reports that --seed
// has none. "--dt 0" is a number out of range, but "--dt nan" is refused by its text. The sim_yard
// rows need a fixture with exactly one level, index 0, because the message quotes the count. Tests
// are numbered by position, so a row added in the middle renames those after it.
INSTANTIATE_TEST_SUITE_P(
    Commands, CommandLineErrors,
    ::testing::Values(
        BadFlags{{}, "usage: yardfront COMMAND"}, BadFlags{{"fly"}, "unknown command 'fly'"},
        BadFlags{{"sim", "--bogus"}, "unknown flag --bogus"}, BadFlags{{"sim", "stray"}, "unexpected argument 'stray'"},
        BadFlags{{"sim", "--seed"}, "--seed needs a value N"}, BadFlags{{"sim", "--seed", "--dt", "1"}, "--seed needs a value"},
        BadFlags{{"sim", "--seed", "abc"}, "--seed: 'abc' is not a whole number"},
        BadFlags{{"sim", "--seed=-3"}, "--seed: '-3' is not a whole number"},
        BadFlags{{"sim", "--seed", "1", "--seed", "2"}, "--seed is given more than once"},
        BadFlags{{"sim", "--dt", "fast"}, "--dt: 'fast' is not a number"},
        BadFlags{{"sim", "--dt", "0"}, "--dt: 0 is out of range"}, BadFlags{{"sim", "--dt", "nan"}, "--dt: 'nan'"},
        BadFlags{{"sim", "--seconds", "-1"}, "--seconds: -1 is out of range"},
        BadFlags{{"sim", "--seconds="}, "--seconds needs a value"},
        BadFlags{{"sim", "--until", "maybe"}, "--until: unknown condition 'maybe'"},
        BadFlags{{"sim", "--until", "won:x"}, "--until: 'won:x'"},
        BadFlags{{"sim", "--until", "status:WIN"}, "MENU, PLAY, FAIL or SUCCESS"},
        BadFlags{{"sim", "--quiet=yes"}, "--quiet takes no value"},
        BadFlags{{"sim", "--script", "/nonexistent/run.txt"}, "--script: cannot read '/nonexistent/run.txt'"},
        BadFlags{{"sim", "--script", YF_SOURCE_DIR}, "is a folder"},
        BadFlags{{"sim", "--trace", "/nonexistent/trace.jsonl"}, "--trace: cannot write"},
        BadFlags{{"sim", "--analytics", "/nonexistent/a.jsonl"}, "--analytics: cannot write"},
        BadFlags{{"sim", "--level", "x"}, "--level: 'x' is not a whole number"},
        BadFlags{{"sim", "--levels", "2"}, "--levels needs --autoplay"},
        BadFlags{{"sim", "--max-nodes", "5"}, "--max-nodes needs --autoplay or --solve"},
        BadFlags{{"sim", "--autoplay", "--max-nodes", "0"}, "--max-nodes: 0 is out of range"},
        BadFlags{{"sim", "--autoplay", "--jobs", "0"}, "--jobs: 0 is out of range"},
        BadFlags{{"sim", "--solve", "0", "--horizon", "0"}, "--horizon: 0 is out of range"},
        BadFlags{{"sim", "--autoplay", "--script", "run.txt"}, "--autoplay cannot be used with --script"},
        BadFlags{{"sim", "--autoplay", "--solve", "0"}, "--autoplay cannot be used with --solve"},
        BadFlags{{"sim", "--solve", "1", "--level", "2"}, "name different levels"},
        BadFlags{{"sim", "--replay", "run.rec", "--seed", "2"}, "--replay cannot be used with --seed"},
        BadFlags{{"sim", "--replay", "/nonexistent/run.rec"}, "--replay: cannot read '/nonexistent/run.rec'"},
        BadFlags{{"sim", "--record", "/nonexistent/run.rec"}, "--record: cannot write"},
        BadFlags{{"sim", "--trace-changes=yes"}, "--trace-changes takes no value"},
        BadFlags{{"play", "--size", "10x10"}, "--size: '10x10' is not WIDTHxHEIGHT"},
        BadFlags{{"play", "--size", "540by960"}, "--size: '540by960' is not WIDTHxHEIGHT"},
        BadFlags{{"play", "--shots", "soon.png"}, "--shots: 'soon.png' is not TIME:FILE"},
        BadFlags{{"play", "--probe", "Tank"}, "--probe needs --shots"},
        BadFlags{{"play", "--pick", "Tank_1"}, "--pick needs --editor"},
        BadFlags{{"play", "--bench-frames", "10", "--record", "run.rec"}, "--bench-frames cannot be used with --record"},
        BadFlags{{"play", "--script", "run.txt"}, "yardfront play: unknown flag --script"},
        BadFlags{{"levels", "--level", "1"}, "yardfront levels: unknown flag --level"},
        BadFlags{{"validate", "--seed", "1"}, "yardfront validate: unknown flag --seed"},
        BadFlags{{"sim", "--trace-changes"}, "--trace-changes needs --trace"},
        BadFlags{{"sim", "--restarts"}, "--restarts needs --soak"},
        BadFlags{{"sim", "--content", Fixture("sim_yard"), "--until", "level:99"},
                 "--until level:99: the level list has 1 template (0)"},
        BadFlags{{"sim", "--content", Fixture("sim_yard"), "--solve", "99"}, "--solve 99: the level list has 1 template"},
        BadFlags{{"help", "fly"}, "unknown command 'fly'"}));

TEST(Commands, ScriptErrorsListEveryBadLineAndExitTwo) {
    Invocation r = Yardfront({"sim", "--script", "-"}, "0 press Start\n1 jump\n2 press Start\n0.5 quit\n");
    EXPECT_EQ(r.status, kExitUsage);
    EXPECT_NE(r.err.find("<stdin>:2: unknown action 'jump'"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("<stdin>:4: time 0.5 is earlier than the time before it (2)"), std::string::npos) << r.err;
}

TEST(Commands, LevelAndRecordingErrorsExitTwo) {
    // sim_yard has one level, so index 5 is past the end; sim_menu starts in a scene without a
    // level sequence, so even a plausible index has nothing to refer to. The two cases must give
    // different messages.
    Invocation beyond = Yardfront({"sim", "--content", Fixture("sim_yard"), "--level", "5"});
    EXPECT_EQ(beyond.status, kExitUsage);
    EXPECT_NE(beyond.err.find("--level 5: the level list has 1 template (0)"), std::string::npos) << beyond.err;
    Invocation noLevels = Yardfront({"sim", "--content", Fixture("sim_menu"), "--level", "1"});
    EXPECT_EQ(noLevels.status, kExitUsage);
    EXPECT_NE(noLevels.err.find("the first scene has no level sequence"), std::string::npos) << noLevels.err;

    Invocation bad = Yardfront({"sim", "--replay", "-"},
                               "{\"recording\":\"yardfront\",\"version\":1}\n{\"frame\":1,\"input\":[{\"fly\":1}]}\n");
    EXPECT_EQ(bad.status, kExitUsage);
    EXPECT_NE(bad.err.find("<stdin>:1: missing \"content\""), std::string::npos) << bad.err;
    EXPECT_NE(bad.err.find("<stdin>:2: unknown input operation"), std::string::npos) << bad.err;
    EXPECT_NE(bad.err.find("<stdin>:2: the recording has no end line"), std::string::npos) << bad.err;
    EXPECT_EQ(bad.out, "");
}

// rfind(text, 0) looks at position 0 only, so comparing it with 0 asks whether the output starts
// with the text. Help goes to standard output with status 0, unlike the usage text for a call
// without a command, which is an error.
TEST(Commands, HelpForEveryCommand) {
    for (const char* command : {"sim", "play", "levels", "validate"}) {
        Invocation r = Yardfront({command, "--help"});
        EXPECT_EQ(r.status, kExitOk) << command;
        EXPECT_EQ(r.out.rfind(std::string("usage: yardfront ") + command, 0), 0u) << r.out;
        EXPECT_NE(r.out.find("--content DIR"), std::string::npos) << r.out;
    }
    EXPECT_EQ(Yardfront({"--help"}).status, kExitOk);
    EXPECT_NE(Yardfront({"--help"}).out.find("exit status: 0 done as asked; 1 the run or check failed"),
              std::string::npos);
    Invocation helpSim = Yardfront({"help", "sim"});
    EXPECT_EQ(helpSim.status, kExitOk);
    // "help sim" and "sim --help" must print the same bytes, so both spellings have to stay on one
    // text.
    EXPECT_EQ(helpSim.out, Yardfront({"sim", "--help"}).out);
    Invocation version = Yardfront({"--version"});
    EXPECT_EQ(version.status, kExitOk);
    EXPECT_EQ(version.out.rfind("yardfront ", 0), 0u) << version.out;
}

TEST(Commands, SimPressStartFromContentFolder) {
    TempDir dir;
    // The seed is fixed so that the second run further down can be compared with the first byte
    // for byte. No --dt is passed, so the expected frame count also depends on the program's
    // default frame length.
    std::vector<std::string> args = {"sim",           "--content", Fixture("sim_menu"), "--script",  "-",
                                     "--seed",        "42",        "--trace",           dir / "trace.jsonl",
                                     "--analytics",   dir / "reports.jsonl"};
    // The script includes a comment after an action, so this run also shows that the text from #
    // on is not taken as part of the button's label.
    const std::string script = "0.2 press Start  # the menu's button\n1 quit\n";
    Invocation first = Yardfront(args, script);
    ASSERT_EQ(first.status, kExitOk) << first.err;
    EXPECT_EQ(first.err, "");
    nlohmann::json summary = nlohmann::json::parse(first.out);
    EXPECT_EQ(summary["status"], "PLAY");
    EXPECT_EQ(summary["panel"], "gamePanel");
    // The script quits at 1 second, and the count follows from that time and the default frame
    // length. A change to either, or to whether the first and last frames are counted, shows up
    // here.
    EXPECT_EQ(summary["frames"], 241);
    EXPECT_EQ(summary["levelsWon"], 0);
    EXPECT_EQ(summary["levelIndex"], 0);
    EXPECT_EQ(summary["objects"], 11);
    // Parsed JSON is compared by value, so spacing and the order of keys do not matter, but the
    // order of the reports does. The last two share the time 0.2, and gameplay has to be reported
    // before the level.
    EXPECT_EQ(summary["reports"], nlohmann::json::parse(R"([
        {"t": 0.0, "report": "main menu loaded"},
        {"t": 0.2, "report": "gameplay started"},
        {"t": 0.2, "report": "level started", "arg": 0}])"));
    std::string trace = ReadFile(dir / "trace.jsonl");
    // This is matched as raw text, so the order of the keys in a trace line is part of what is
    // checked, along with the script line number 1.
    EXPECT_NE(trace.find(R"("event":"press","line":1,"label":"Start","done":true)"), std::string::npos);
    // The analytics file holds the same three reports, one a line.
    std::string reports = ReadFile(dir / "reports.jsonl");
    // Counting newlines also requires that the last report ends with one.
    EXPECT_EQ(std::count(reports.begin(), reports.end(), '\n'), 3);

    // The same arguments, seed and script must reproduce the summary and the trace exactly. The
    // second run writes to the same trace path, so equal contents also show that the file is
    // replaced and not appended to.
    Invocation second = Yardfront(args, script);
    EXPECT_EQ(second.out, first.out);
    EXPECT_EQ(ReadFile(dir / "trace.jsonl"), trace);
}

TEST(Commands, ScriptBytesThatAreNotTextStillGiveATrace) {
    TempDir dir;
    // The bytes 0xff and 0xfe never occur in valid UTF-8, and nlohmann's dump() throws on such
    // text by default. The label reaches the trace all the same, so writing it must cope with
    // them. The run ends as an ordinary script failure because no button has that label.
    Invocation r = Yardfront({"sim", "--content", Fixture("sim_menu"), "--script", "-", "--trace", dir / "t.jsonl"},
                             "0 press \xff\xfe\n0.1 quit\n");
    EXPECT_EQ(r.status, kExitFailed) << r.err;
    EXPECT_NE(r.err.find("<stdin>:1: press: no interactable button"), std::string::npos) << r.err;
    EXPECT_NE(ReadFile(dir / "t.jsonl").find(R"("event":"press")"), std::string::npos);
}

TEST(Commands, ValidateListsEveryFaultWithFileAndPath) {
    Invocation bad = Yardfront({"validate", "--content", Fixture("sim_bad")});
    EXPECT_EQ(bad.status, kExitContent);
    std::istringstream lines(bad.out);
    std::vector<std::string> faults;
    // One fault a line, so the number of lines is the number of faults. Both have to name the
    // scene file and a place under /objects/.
    for (std::string line; std::getline(lines, line);) faults.push_back(line);
    ASSERT_EQ(faults.size(), 2u) << bad.out;
    for (const std::string& f : faults) EXPECT_NE(f.find("scenes/Menu.json: /objects/"), std::string::npos) << f;
    EXPECT_NE(bad.out.find("GameManagr"), std::string::npos) << bad.out;

    Invocation good = Yardfront({"validate", "--content", Fixture("sim_menu")});
    EXPECT_EQ(good.status, kExitOk) << good.out;
    // For validate the findings go to standard output, the good result as well as the faults,
    // because they are what was asked for.
    EXPECT_EQ(good.out.rfind("ok: ", 0), 0u) << good.out;

    Invocation missing = Yardfront({"validate", "--content", "/nonexistent/content"});
    EXPECT_EQ(missing.status, kExitContent);
    EXPECT_NE(missing.out.find("/nonexistent/content: no such content folder"), std::string::npos) << missing.out;
}

TEST(Commands, SimStopsBeforeRunningOnContentFaults) {
    TempDir dir;
    // Text from before the run shows whether the trace was opened too early: opening it for
    // writing would empty it. Content has to be checked before outputs are opened for this to
    // hold.
    std::ofstream(dir / "trace.jsonl") << "an earlier trace\n";
    Invocation r = Yardfront({"sim", "--content", Fixture("sim_bad"), "--trace", dir / "trace.jsonl"});
    EXPECT_EQ(r.status, kExitContent);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("GameManagr"), std::string::npos) << r.err;
    EXPECT_EQ(ReadFile(dir / "trace.jsonl"), "an earlier trace\n");
}

TEST(Commands, PlayWithoutTheWindowSaysWhereToGo) {
    // The test program links no window: play says so in one line and fails.
    Invocation r = Yardfront({"play", "--content", Fixture("sim_menu")});
    EXPECT_EQ(r.status, kExitContent);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("built without the window; yardfront sim runs the game headless"), std::string::npos) << r.err;
}

// Outputs that would overwrite an input or each other, or that cannot be written, are refused
// before anything runs (exit 2), and every file is left as it was.
struct BadOutput {
    std::vector<std::string> args;  // "@name" is a file in the test's folder
    // Searched for anywhere in standard error. Some rows give just the flag's name, others the
    // reason as well.
    const char* message;
};

class OutputErrors : public ::testing::TestWithParam<BadOutput> {};

TEST_P(OutputErrors, RefusedBeforeAnythingIsWritten) {
    TempDir dir;
    const std::string script = "0.1 press Start\n0.2 quit\n";
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before the command reads it.
    std::ofstream(dir / "s.txt") << script;
    // A second name for the script file. Comparing paths as text would not see that both lead to
    // one file, so the row that traces to the link needs a check of the file itself.
    std::filesystem::create_symlink(dir / "s.txt", dir / "link.txt");
    std::vector<std::string> args = {"sim", "--content", Fixture("sim_menu")};
    // "@s.txt" becomes the file s.txt in the test's folder, and a lone "@" leaves an empty name,
    // which gives the folder itself. The pointer from c_str() stays valid because the temporary
    // string lives until the whole expression is done.
    for (const std::string& a : GetParam().args) args.push_back(a[0] == '@' ? dir / a.substr(1).c_str() : a);
    Invocation r = Yardfront(args);
    EXPECT_EQ(r.status, kExitUsage) << r.err;
    EXPECT_NE(r.err.find(GetParam().message), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
    // The script must survive unchanged even in the rows that name it as an output. No copy with
    // the .corrupt-1 ending may appear beside it either, so the store must not set the script
    // aside as a damaged database.
    EXPECT_EQ(ReadFile(dir / "s.txt"), script);
    EXPECT_FALSE(std::filesystem::exists(dir / "s.txt.corrupt-1"));
}

// The rows cover one file named twice, directly or through a link, a folder where a file is
// needed, missing parent folders, and a path that enters the content folder and only leads back
// into it through "..". On Linux /dev/full can be opened but fails each write for lack of space,
// so the last row tests a failing write where the others test a refused path; its short --seconds
// bounds the run.
INSTANTIATE_TEST_SUITE_P(
    Commands, OutputErrors,
    ::testing::Values(
        BadOutput{{"--script", "@s.txt", "--store", "@s.txt"}, "--store"},
        BadOutput{{"--script", "@s.txt", "--trace", "@s.txt"}, "is the file that --script reads"},
        BadOutput{{"--script", "@s.txt", "--trace", "@link.txt"}, "is the file that --script reads"},
        BadOutput{{"--script", "@s.txt", "--analytics", "@../" + std::string("x") + "/../s.txt"}, "there is no folder"},
        BadOutput{{"--record", "@r.rec", "--trace", "@r.rec"}, "are the same file"},
        BadOutput{{"--trace", "@t.jsonl", "--analytics", "@t.jsonl"}, "are the same file"},
        BadOutput{{"--trace", "-", "--record", "-"}, "both name standard output"},
        BadOutput{{"--trace", Fixture("sim_menu") + "/scenes/../trace.jsonl"}, "is inside the content folder"},
        BadOutput{{"--store", "-"}, "--store: '-' cannot be standard output"},
        BadOutput{{"--store", "@missing/store.sqlite"}, "--store: there is no folder"},
        BadOutput{{"--trace", "@missing/t.jsonl"}, "--trace: cannot write"},
        BadOutput{{"--record", "@"}, "is a folder"},
        BadOutput{{"--seconds", "0.1", "--analytics", "/dev/full"}, "--analytics: writing '/dev/full' failed"}));

TEST(Commands, StoreRefusesAnotherProgramsDatabaseAndLeavesItAlone) {
    TempDir dir;
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir / "theirs.sqlite").c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE contacts (name TEXT); INSERT INTO contacts VALUES ('Ann');", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    // The connection is closed before the bytes are read, so the copy taken here is the finished
    // database and any later difference comes from the command.
    sqlite3_close(db);
    const std::string before = ReadFile(dir / "theirs.sqlite");
    // Play opens its store the same way, in the program that has the window.
    for (const char* command : {"sim"}) {
        Invocation r = Yardfront({command, "--content", Fixture("sim_menu"), "--store", dir / "theirs.sqlite"});
        EXPECT_EQ(r.status, kExitUsage) << command << r.err;
        EXPECT_NE(r.err.find("is not a Yardfront store: it holds table 'contacts'"), std::string::npos) << r.err;
        // Comparing the bytes is stricter than querying the table: even a changed header or an
        // added empty table would fail.
        EXPECT_EQ(ReadFile(dir / "theirs.sqlite"), before);
    }
    // This program has no window, so play with good arguments ends in kExitContent. Getting
    // kExitUsage here shows that the store path is checked before the window is asked for. The
    // parent folder must not be created on the way.
    Invocation play = Yardfront({"play", "--content", Fixture("sim_menu"), "--store", dir / "no/store.sqlite"});
    EXPECT_EQ(play.status, kExitUsage);
    EXPECT_NE(play.err.find("--store: there is no folder '" + dir / "no" + "'"), std::string::npos) << play.err;
    EXPECT_FALSE(std::filesystem::exists(dir / "no"));
}

// "-" sends one output to standard output; the summary then goes to standard error, so a
// recording written there replays from standard input.
TEST(Commands, DashSendsAnOutputToStandardOutput) {
    Invocation traced = Yardfront({"sim", "--content", Fixture("sim_menu"), "--seconds", "0.05", "--trace", "-"});
    ASSERT_EQ(traced.status, kExitOk) << traced.err;
    // The trace has to be the very first thing on standard output; a summary line ahead of it
    // would break whoever reads the stream.
    EXPECT_EQ(traced.out.rfind(R"({"frame":0,"t":0.0,"report":"main menu loaded"})", 0), 0u) << traced.out;
    EXPECT_NE(traced.err.find(R"("stoppedBy":"seconds")"), std::string::npos) << traced.err;

    Invocation recorded = Yardfront({"sim", "--content", Fixture("sim_menu"), "--script", "-", "--record", "-"},
                                    "0.1 press Start\n0.3 quit\n");
    ASSERT_EQ(recorded.status, kExitOk) << recorded.err;
    // The captured output is passed on untouched as the replay's input, so a single stray line in
    // it would make it an invalid recording.
    Invocation replayed = Yardfront({"sim", "--replay", "-", "--content", Fixture("sim_menu")}, recorded.out);
    ASSERT_EQ(replayed.status, kExitOk) << replayed.err;
    EXPECT_EQ(nlohmann::json::parse(replayed.out)["replay"]["matches"], true);
}

// The exit status says whether the script did what it says; a CI gate can trust it.
struct ScriptOutcome {
    const char* script;
    // Added after the fixed arguments, which already name the content and read the script from
    // standard input.
    std::vector<std::string> flags;
    int status;
    const char* says;     // a part of standard error ("" for nothing in particular)
    const char* saysNot;  // must not be on standard error
};

class ScriptOutcomes : public ::testing::TestWithParam<ScriptOutcome> {};

TEST_P(ScriptOutcomes, ExitStatusFollowsTheScript) {
    const ScriptOutcome& c = GetParam();
    std::vector<std::string> args = {"sim", "--content", Fixture("sim_menu"), "--script", "-"};
    args.insert(args.end(), c.flags.begin(), c.flags.end());
    Invocation r = Yardfront(args, c.script);
    EXPECT_EQ(r.status, c.status) << r.err;
    // An empty text is found at position 0 of any string, so a row with "" passes this check
    // without a special case.
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    // Here the empty text does need a guard: it would be found in any output and fail the row.
    if (*c.saysNot) {
        EXPECT_EQ(r.err.find(c.saysNot), std::string::npos) << r.err;
    }
    // The summary must be valid JSON on standard output even when the script failed. Parsing an
    // empty string throws, so a run that printed nothing fails too.
    EXPECT_NO_THROW(nlohmann::json::parse(r.out));
}

// Status 1 is for lines that were tried and did not succeed, such as pressing a button that is not
// there. With --quiet the line's own message goes away, but the closing sentence and the status
// stay. "wait lost" fails because the run reaches its --seconds limit with the condition still
// false, whereas "5 quit" under a limit of 1 second never came due and leaves the status at 0.
INSTANTIATE_TEST_SUITE_P(
    Commands, ScriptOutcomes,
    ::testing::Values(
        ScriptOutcome{"0.1 press Start\n0.2 quit\n", {}, kExitOk, "", "failed"},
        ScriptOutcome{"0.1 press Restart\n0.2 quit\n", {}, kExitFailed,
                      "the script failed at line 1 of <stdin>", ""},
        ScriptOutcome{"0.1 press Restart\n0.2 quit\n", {"--quiet"}, kExitFailed, "the script failed at line 1", "press:"},
        ScriptOutcome{"0.1 swipe Nobody 0 0.1\n0.2 quit\n", {}, kExitFailed, "<stdin>:1: swipe: ", ""},
        ScriptOutcome{"0 wait lost\n1 quit\n", {"--seconds", "2"}, kExitFailed, "lost still did not hold", ""},
        // The condition --until stopped on is the one the script waited for: no warning.
        ScriptOutcome{"0.1 press Start\n0.1 wait status:PLAY\n0.1 wait 1\n0.1 quit\n", {"--until", "status:PLAY"},
                      kExitOk, "", "did not hold"},
        // Lines after the stop that --until asked for are not a failure.
        ScriptOutcome{"0.1 press Start\n5 press Start\n", {"--until", "panel:gamePanel"}, kExitOk, "", "not run"},
        // Lines a --seconds run never reached are told, but are no failure either.
        ScriptOutcome{"0.1 press Start\n5 quit\n", {"--seconds", "1"}, kExitOk, "<stdin>:2: quit: not run", ""}));

// A recording's content folder is kept as given; a relative one is found beside the recording,
// and a folder that is not content is refused before anything in it is read.
TEST(Commands, ReplayFindsRelativeContentBesideTheRecordingAndRefusesOtherFolders) {
    TempDir dir;
    // A copy inside the temporary folder puts the content and the recordings side by side, which
    // the relative case below needs.
    std::filesystem::copy(Fixture("sim_menu"), dir / "menu", std::filesystem::copy_options::recursive);
    Invocation rec = Yardfront({"sim", "--content", dir / "menu", "--script", "-", "--record", dir / "abs.rec"},
                               "0.1 press Start\n0.3 quit\n");
    ASSERT_EQ(rec.status, kExitOk) << rec.err;
    std::string text = ReadFile(dir / "abs.rec");
    // Returns a copy of the recording with only the content folder changed, leaving the original
    // for the next call. The search depends on the header being written without a space after the
    // colon and with the path as given; if it is not found, replace() throws std::out_of_range and
    // the test fails.
    auto withContent = [&](const std::string& content) {
        std::string t = text;
        const std::string key = "\"content\":\"" + dir / "menu" + "\"";
        t.replace(t.find(key), key.size(), "\"content\":\"" + content + "\"");
        return t;
    };
    // The recording says just "menu", and no --content is passed. The tests do not change the
    // working directory, so the folder can be found only by starting from where rel.rec lies.
    std::ofstream(dir / "rel.rec") << withContent("menu");
    Invocation relative = Yardfront({"sim", "--replay", dir / "rel.rec"});
    EXPECT_EQ(relative.status, kExitOk) << relative.err;
    EXPECT_EQ(nlohmann::json::parse(relative.out)["replay"]["matches"], true);

    // One folder that exists but holds no game content, and one that does not exist. Both must be
    // refused with the folder named, and without a complaint about game.json, which would mean
    // that loading had begun.
    for (const char* folder : {"/etc", "/nonexistent/levels"}) {
        std::ofstream(dir / "bad.rec") << withContent(folder);
        Invocation bad = Yardfront({"sim", "--replay", dir / "bad.rec"});
        EXPECT_EQ(bad.status, kExitUsage) << bad.err;
        EXPECT_NE(bad.err.find(std::string("\"content\" ") + folder + ": "), std::string::npos) << bad.err;
        EXPECT_EQ(bad.err.find("game.json:"), std::string::npos) << bad.err;
    }
}

// The yard's level clone and the next one waiting behind it share every name: a name means the
// current level's object, a path picks among objects of one name, and what is still ambiguous is
// refused naming the candidates.
TEST(Commands, SwipeNamesResolveInTheCurrentLevelFirstAndByPath) {
    TempDir dir;
    Invocation r = Yardfront({"sim", "--content", Fixture("sim_yard"), "--script", "-", "--trace", dir / "t.jsonl"},
                             "0.2 press Start\n0.5 swipe Pole 0 0.1\n0.6 swipe Tank_B/Turret 0 0.1\n"
                             "0.7 swipe Yard/Tank_A 0 0.1\n0.8 swipe Tank_A 0 0.1\n1 quit\n");
    EXPECT_EQ(r.status, kExitFailed) << r.err;
    EXPECT_NE(r.err.find("<stdin>:2: swipe: \"Pole\" names 2 objects (Yard/BaseFlagPole/Pole, "
                         "Yard/EnemyFlagPole/Pole); give a path that tells them apart; skipped"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("the script failed at line 2 of <stdin>"), std::string::npos) << r.err;
    // The summary lists the failed lines by number, so a caller can find them without reading
    // standard error.
    EXPECT_EQ(nlohmann::json::parse(r.out)["failedLines"], nlohmann::json::parse("[2]"));
    std::istringstream lines(ReadFile(dir / "t.jsonl"));
    std::vector<bool> done;
    for (std::string line; std::getline(lines, line);) {
        nlohmann::json j = nlohmann::json::parse(line);
        // Other trace lines may have no "event" key; value() gives "" for those instead of
        // throwing. What is left is one entry for each swipe, in script order.
        if (j.value("event", "") == "swipe") done.push_back(j["done"]);
    }
    EXPECT_EQ(done, (std::vector<bool>{false, true, true, true}));
}

// A level the autoplayer did not win fails the check, and its row is still in the table. Frames of
// a whole second are too coarse for the yard's tanks to be swiped in time.
TEST(Commands, LevelsExitsOneForALevelNotWon) {
    // The value is 1/60 of a second as a float prints it. The same content is won at this frame
    // length and lost at the next, so the second status comes from --dt and not from the level.
    Invocation won = Yardfront({"levels", "--content", Fixture("sim_yard"), "--dt", "0.016666668", "--quiet"});
    EXPECT_EQ(won.status, kExitOk) << won.err;
    Invocation lost = Yardfront({"levels", "--content", Fixture("sim_yard"), "--dt", "1", "--quiet"});
    EXPECT_EQ(lost.status, kExitFailed) << lost.err;
    // The loss must be in the table as well as in the message, since the table is what a caller
    // parses.
    EXPECT_EQ(nlohmann::json::parse(lost.out)["levels"][0]["won"], false);
    EXPECT_NE(lost.err.find("yardfront levels: the autoplayer did not win level 0"), std::string::npos) << lost.err;
}

// The simulator doc's first script on the shipped content, stopped by the very condition it waits
// for: the run did what it was asked, with no warning about the wait.
TEST(Commands, UntilWonStopsOnTheScriptsOwnWaitWithoutAWarning) {
    // Without --content the run uses the program's default content, so changes to that level's
    // tanks or timing can break this test. The stop has to be reported as "until": two script
    // lines still follow the wait for the win, and neither may be carried out first or warned
    // about.
    Invocation r = Yardfront({"sim", "--script", "-", "--until", "won:1", "--dt", "0.016666668"},
                             "0.2 press Start\n0.3 wait status:PLAY\n0.3 swipe Tank_2 -0.1 0\n1.2 swipe Tank_3 0 -0.1\n"
                             "1.2 wait won:1\n1.2 wait 1\n1.2 quit\n");
    EXPECT_EQ(r.status, kExitOk) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(nlohmann::json::parse(r.out)["stoppedBy"], "until");
}

// A run left for the process's end changes nothing any run shows: its output, trace and store,
// and those of the runs after it in the same process (each takes the last one apart first).
TEST(LeftRuns, ChangeNothingARunShows) {
    TempDir dir;
    // The trace is appended to the output so that one comparison covers both. The runs share a
    // store path and the folder lasts until the test ends, so whatever an earlier run kept in the
    // store must not change what a later one shows.
    auto run = [&] {
        Invocation r = Yardfront({"sim", "--level", "2", "--seconds", "1.5", "--store", dir / "s.sqlite", "--trace",
                                  dir / "t.txt"});
        r.out += ReadFile(dir / "t.txt");
        return r;
    };
    const Invocation plain = run();
    // Checked before the switch below is set, because a failed ASSERT returns at once and would
    // otherwise leave the setting on for the tests that follow.
    ASSERT_EQ(plain.status, 0) << plain.err;
    // The setting outlives a single call, so it is turned off again by hand. Two runs are made
    // under it because the second is the first to start with a left run behind it; the one after
    // the switch is off shows that ordinary runs are not affected either.
    LeaveRunsToProcessEnd(true);
    const Invocation first = run();
    const Invocation second = run();
    LeaveRunsToProcessEnd(false);
    const Invocation after = run();
    for (const Invocation* r : {&first, &second, &after}) {
        EXPECT_EQ(r->status, 0);
        EXPECT_EQ(r->out, plain.out);
        EXPECT_EQ(r->err, plain.err);
    }
}

}  // namespace
}  // namespace yf::app
