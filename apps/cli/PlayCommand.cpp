/*
 * Turns the flags of the play command into a PlaySettings and hands it to the window code through
 * a function pointer, so nothing here depends on a window library. PlayCommand parses the shared
 * flags first, then the window's, then the test mode's through ReadTestFlags, and checks the run's
 * outputs last. Any bad flag surfaces as a UsageError and becomes the usage exit status before a
 * window is asked for. SetWindowRunner has to be called beforehand, or the command ends with a
 * message.
 */
#include <array>
#include <charconv>
#include <iostream>

#include "cli/Commands.h"
#include "cli/Subcommands.h"
#include "play/PlaySettings.h"

namespace yf::app {

namespace {

// The size must match the number of entries, as a spare slot would become a blank flag in the list
// that both the parser and the help text use.
constexpr std::array<FlagSpec, 18> kPlayFlags = {{
    kContentFlag,
    {"--store", "FILE", "integer store file (default: the user's data folder)"},
    kSeedFlag,
    kDtFlag,
    {"--level", "N", "play template N of the level list first (default 0)"},
    {"--size", "WxH", "window size in pixels (default 540x960, a phone held upright)"},
    {"--fullscreen", "", "fill the screen"},
    {"--record", "FILE", "write the run's input as a recording that sim --replay repeats to the bit"},
    {"--test", "FILE", "test mode: one logic step per frame, no vsync, this script fed as window events"},
    {"--shots", "T:FILE,...", "test mode: PNG screenshots at these game times (each with FILE.json beside it)"},
    {"--probe", "NAME,...", "test mode: objects whose screen points and colours go into FILE.json"},
    {"--exit-after", "S", "test mode: close the window after S seconds of game time"},
    {"--touch", "", "test mode: taps and swipes by a finger instead of the mouse"},
    {"--bench-frames", "N", "play N frames of the last level by itself and print the frame times"},
    {"--editor", "", "open the editor view (F1) from the start"},
    {"--pick", "NAME", "with --editor: inspect the first object of this name once it exists"},
    {"--quiet", "", "print no script messages on standard error"},
    {"--no-vsync", "", "do not wait for the display between frames"},
}};

// Null until SetWindowRunner sets it; PlayCommand tests it before the call.
WindowRunner gRunner = nullptr;

// Splits at commas and drops empty items, so "a,,b," gives "a" and "b", and an empty text gives an
// empty list.
std::vector<std::string> SplitList(const std::string& text) {
    std::vector<std::string> parts;
    size_t start = 0;
    // The bound includes text.size() so that a start just past a trailing comma is still a valid
    // position for find; the step to comma + 1 then ends the loop.
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        if (comma == std::string::npos) comma = text.size();
        if (comma > start) parts.push_back(text.substr(start, comma - start));
        start = comma + 1;
    }
    return parts;
}

// Splits at the first 'x' and reads both sides as whole numbers: "540x960" gives width 540 and
// height 960.
void ReadSize(const std::string& text, WindowSettings& window) {
    size_t x = text.find('x');
    auto number = [&](std::string_view part, int& out) {
        auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), out);
        // The end test refuses trailing characters, which from_chars would otherwise leave unread:
        // in "540x960px" the height part stops at 'p' and the size is rejected.
        return ec == std::errc() && end == part.data() + part.size() && out >= 64 && out <= 16384;
    };
    if (x == std::string::npos || !number(std::string_view(text).substr(0, x), window.width) ||
        !number(std::string_view(text).substr(x + 1), window.height))
        throw UsageError("--size: '" + text + "' is not WIDTHxHEIGHT with each from 64 to 16384 (such as 540x960)");
}

// Reads the test mode, editor and benchmark flags and refuses combinations that make no sense. It
// throws UsageError, so it has to run inside the caller's try block.
void ReadTestFlags(const ParsedFlags& flags, std::istream& in, PlaySettings& s) {
    if (const std::string* v = flags.Value("--test")) {
        s.testScript = LoadScript(*v, in, &s.testScriptName);
        s.run.config.scriptName = s.testScriptName;
    }
    if (const std::string* v = flags.Value("--shots")) {
        for (const std::string& item : SplitList(*v)) {
            // Only the first colon separates, so the file name may hold more of them: "2.5:a.png"
            // is time 2.5 and file a.png. An item with nothing after the colon is refused.
            size_t colon = item.find(':');
            if (colon == std::string::npos || colon + 1 >= item.size())
                throw UsageError("--shots: '" + item + "' is not TIME:FILE");
            TimedShot shot;
            shot.time = ParseNumberFlag("--shots", item.substr(0, colon), 0, 1e6);
            shot.path = item.substr(colon + 1);
            // CheckOutputs looks only at the outputs held in the RunSetup, and the shots are not
            // among them, so their paths are checked here.
            CheckWritable("--shots", shot.path);
            s.shots.push_back(shot);
        }
        // Puts the shots in time order however they were typed: "5:a.png,2:b.png" becomes b.png,
        // then a.png. The stable sort keeps shots of the same time in the order given.
        std::stable_sort(s.shots.begin(), s.shots.end(),
                         [](const TimedShot& a, const TimedShot& b) { return a.time < b.time; });
    }
    if (const std::string* v = flags.Value("--probe")) s.probes = SplitList(*v);
    s.editor = flags.Has("--editor");
    if (const std::string* v = flags.Value("--pick")) s.pick = *v;
    // Requires throws whenever its first flag is present and does not look at the second, so each
    // call is guarded by a test that the second is missing.
    if (!s.editor) Requires(flags, "--pick", "--editor");
    if (const std::string* v = flags.Value("--exit-after")) s.exitAfter = ParseNumberFlag("--exit-after", *v, 0, 1e6);
    s.touch = flags.Has("--touch");
    if (!flags.Has("--test")) Requires(flags, "--touch", "--test");
    if (!flags.Has("--shots")) Requires(flags, "--probe", "--shots");
    if (const std::string* v = flags.Value("--bench-frames")) s.benchFrames = ParseCount("--bench-frames", *v, 1, 10000000);
    // These flags steer or record an ordinary run, while the benchmark picks its own level and
    // length, so each pair is refused instead of one flag being ignored.
    for (std::string_view f : {"--test", "--shots", "--exit-after", "--record", "--level"})
        Excludes(flags, "--bench-frames", f, "the benchmark plays the last level by itself");
}

}  // namespace

// Replaces any runner set earlier; passing null makes play report that it has no window.
void SetWindowRunner(WindowRunner runner) { gRunner = runner; }

int PlayCommand(std::span<const std::string> args, std::istream& in, std::ostream& out, std::ostream& err) {
    PlaySettings settings;
    try {
        ParsedFlags flags = ParseFlags(args, kPlayFlags);
        if (flags.help) {
            out << FlagUsage("yardfront play [FLAGS]",
                             "Plays the game in a window: swipe the tanks with the mouse or a finger. The logic runs\n"
                             "the simulator's fixed step and input path, so --record gives a recording that\n"
                             "`yardfront sim --replay` repeats to the bit. Keys: Esc pause (again: quit), Space\n"
                             "pause, . one step while paused, + and - game speed, F12 screenshot. With no\n"
                             "display it says so and exits with status 1; `yardfront sim` runs headless.\n"
                             "Controls and the test mode: docs/window.md.",
                             kPlayFlags);
            return kExitOk;
        }
        ReadCommonFlags(flags, settings.run);
        if (const std::string* v = flags.Value("--level"))
            settings.run.config.startLevel = ParseCount("--level", *v, 0, 1000000);
        if (const std::string* v = flags.Value("--size")) ReadSize(*v, settings.window);
        settings.window.fullscreen = flags.Has("--fullscreen");
        // Vsync is on unless refused; the flag is the negative form.
        settings.window.vsync = !flags.Has("--no-vsync");
        if (const std::string* v = flags.Value("--record")) settings.run.recordPath = *v;
        ReadTestFlags(flags, in, settings);
        // Comes after all the flags are read, because it compares the output paths with one
        // another and with the content folder.
        CheckOutputs(settings.run);
    } catch (const UsageError& e) {
        return Usage("play", e, err);
    }
    // Play keeps the player's store; an empty path means the default file.
    if (!settings.run.storePath) settings.run.storePath = "";
    // Tested after the flags, so --help and usage faults work the same without a window.
    if (!gRunner) {
        err << "yardfront play: this program was built without the window; yardfront sim runs the game headless\n";
        return kExitContent;
    }
    return gRunner(settings, out, err);
}

}  // namespace yf::app
