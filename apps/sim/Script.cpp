/*
 * Turns script text into a list of timed actions, one line at a time. ParseScript splits a line
 * into tokens, checks the time and the verb, then lets a LineParser fill in the arguments that
 * verb takes. A line that fails at some step adds one error and no action, and parsing goes on, so
 * a single pass collects the errors of the whole text. The verb and key tables are read in both
 * directions, from name to value and back, so a recording or message uses the same words as a
 * script.
 */
#include "sim/Script.h"

#include <array>
#include <cctype>
#include <cmath>

#include "sim/QuotedText.h"
#include "sim/TextNumbers.h"

namespace yf::app {

namespace {

// The offsets let a label be cut from the line as written, inner spaces included. In `0 press "A
// b"` the last token has the text A b, begin 8 and end 13.
struct Token {
    std::string text;
    // A quoted token is refused as a time and as a verb, whatever it says.
    bool quoted = false;
    size_t begin = 0;  // in the line, quotes included
    size_t end = 0;
};

// The count is part of the type: a new row needs it raised, and a count above the number of rows
// would add an entry with an empty name.
constexpr std::array<std::pair<std::string_view, ScriptVerb>, 7> kVerbs = {{
    {"press", ScriptVerb::PRESS},
    {"quit", ScriptVerb::QUIT},
    {"swipe", ScriptVerb::SWIPE},
    {"down", ScriptVerb::DOWN},
    {"up", ScriptVerb::UP},
    {"hold", ScriptVerb::HOLD},
    {"wait", ScriptVerb::WAIT},
}};

// Single letters and digits are left out because KeyFromName and KeyName work those out from the
// character. The names match exactly, case included.
constexpr std::array<std::pair<std::string_view, Key>, 13> kKeyNames = {{
    {"Space", Key::Space},
    {"Return", Key::Return},
    {"Escape", Key::Escape},
    {"Tab", Key::Tab},
    {"Backspace", Key::Backspace},
    {"LeftArrow", Key::LeftArrow},
    {"RightArrow", Key::RightArrow},
    {"UpArrow", Key::UpArrow},
    {"DownArrow", Key::DownArrow},
    {"LeftShift", Key::LeftShift},
    {"RightShift", Key::RightShift},
    {"LeftControl", Key::LeftControl},
    {"RightControl", Key::RightControl},
}};

// The longest run: as --seconds, over 115 days of game time.
constexpr double kMaxScriptSeconds = 1e7;
// The same limit as messages show it; the two must change together.
constexpr const char* kMaxScriptText = "1e7";
// Point's error message spells this bound out as -1000..1000, so a change here needs one there.
constexpr double kMaxViewport = 1000;

// The cast is needed because std::isspace is undefined for negative values, which the bytes of
// non-ASCII text are where char is signed.
bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// Splits a line into tokens, dropping a comment. False (with *error) for an unclosed quote.
bool Tokenize(std::string_view line, std::vector<Token>& tokens, std::string* error) {
    size_t i = 0;
    while (i < line.size()) {
        if (IsSpace(line[i])) {
            ++i;
            continue;
        }
        // A # ends a bare token as well, so `press Go#1` gives the label Go and drops the rest.
        if (line[i] == '#') break;
        Token t;
        t.begin = i;
        if (line[i] == '"') {
            size_t close = line.find('"', i + 1);
            if (close == std::string_view::npos) {
                *error = "unclosed quote";
                return false;
            }
            // There are no escapes: the next double quote ends the text, so a quoted text can't
            // contain one. Two quotes in a row give an empty token that still counts as an
            // argument.
            t.text = std::string(line.substr(i + 1, close - i - 1));
            t.quoted = true;
            i = close + 1;
            // Text glued to the closing quote, as in "a"b, is an error rather than a second token.
            // A comment may follow directly.
            if (i < line.size() && !IsSpace(line[i]) && line[i] != '#') {
                *error = "a quoted text must be followed by a space";
                return false;
            }
        } else {
            while (i < line.size() && !IsSpace(line[i]) && line[i] != '#') ++i;
            t.text = std::string(line.substr(t.begin, i - t.begin));
        }
        t.end = i;
        tokens.push_back(std::move(t));
    }
    return true;
}

// Reads the arguments of one line into the action it was given. It keeps references to the line,
// the tokens and the action, so it must not outlive them, and it needs the time and verb tokens to
// be there already.
class LineParser {
public:
    LineParser(std::string_view line, const std::vector<Token>& tokens, ScriptAction& action)
        : line_(line), tokens_(tokens), action_(action) {}

    // Fills the action's arguments from tokens[2..]; false with *error.
    bool Arguments(std::string* error) {
        std::string_view verb = ScriptVerbName(action_.verb);
        // The time and the verb are not arguments. The subtraction is unsigned and would wrap with
        // fewer than two tokens, which ParseScript rules out first.
        size_t argc = tokens_.size() - 2;
        auto usage = [&](std::string_view form) {
            *error = std::string(verb) + " needs " + std::string(form);
            return false;
        };
        // Too few arguments read as "needs", too many as "takes ..., got more". The token indexes
        // used after a successful check are in range because of it.
        auto exact = [&](size_t n, std::string_view form) {
            if (argc == n) return true;
            *error = argc < n ? std::string(verb) + " needs " + std::string(form)
                              : std::string(verb) + " takes " + std::string(form) + ", got more";
            return false;
        };
        switch (action_.verb) {
            case ScriptVerb::QUIT:
                if (argc == 0) return true;
                *error = "quit takes no arguments";
                return false;
            case ScriptVerb::PRESS:
                if (argc == 0) return usage("a button label");
                action_.text = Label();
                return true;
            case ScriptVerb::SWIPE:
                if (!exact(3, "NAME DX DY")) return false;
                // The name is one token, so a name with spaces has to be quoted, unlike a press
                // label.
                action_.text = tokens_[2].text;
                // The && stops at the first bad coordinate, so the error names DX when both are
                // wrong.
                return Point(3, "DX", action_.x, error) && Point(4, "DY", action_.y, error);
            case ScriptVerb::DOWN:
            case ScriptVerb::UP:
                if (!exact(2, "X Y (a viewport point)")) return false;
                return Point(2, "X", action_.x, error) && Point(3, "Y", action_.y, error);
            case ScriptVerb::HOLD:
                if (!exact(2, "KEY SECONDS")) return false;
                action_.text = tokens_[2].text;
                action_.key = KeyFromName(action_.text);
                if (action_.key == Key::None) {
                    *error = "hold: unknown key '" + QuotedText(action_.text) + "' (a letter, a digit, Space, Return, Escape, "
                             "Tab, Backspace, an arrow such as LeftArrow, LeftShift, RightShift, LeftControl "
                             "or RightControl)";
                    return false;
                }
                if (!Number(3, "SECONDS", action_.seconds, error)) return false;
                if (action_.seconds < 0) {
                    *error = "hold SECONDS must not be negative";
                    return false;
                }
                if (action_.seconds > kMaxScriptSeconds) {
                    *error = std::string("hold SECONDS is beyond the longest run (") + kMaxScriptText + " s)";
                    return false;
                }
                return true;
            case ScriptVerb::WAIT: {
                if (!exact(1, "a condition (lost, won:N, status:NAME, level:N or panel:NAME) or SECONDS"))
                    return false;
                // A number waits that long from the frame the wait is reached in.
                if (std::optional<double> seconds = ParseNumber(tokens_[2].text)) {
                    if (*seconds < 0) {
                        *error = "wait SECONDS must not be negative";
                        return false;
                    }
                    if (*seconds > kMaxScriptSeconds) {
                        *error = std::string("wait SECONDS is beyond the longest run (") + kMaxScriptText + " s)";
                        return false;
                    }
                    // The condition stays unset here, which is how the runner tells a timed wait
                    // from one on a condition.
                    action_.seconds = *seconds;
                    return true;
                }
                std::string why;
                action_.condition = StopCondition::Parse(tokens_[2].text, &why);
                if (!action_.condition) {
                    *error = why;
                    return false;
                }
                return true;
            }
        }
        // Each verb returns inside the switch; this is reached only by a value outside the enum.
        return false;
    }

private:
    // A single quoted token is the label without its quotes; otherwise the rest of the line as
    // written, so "press Next level" needs no quotes.
    std::string Label() const {
        // The quotes come off only when the quoted text is the whole label. In `1 press "Next"
        // level` there are four tokens, so the label keeps its quotes: "Next" level.
        if (tokens_.size() == 3 && tokens_[2].quoted) return tokens_[2].text;
        size_t begin = tokens_[2].begin;
        size_t end = tokens_.back().end;
        return std::string(line_.substr(begin, end - begin));
    }

    // Leaves out untouched when the token is not a number.
    bool Number(size_t index, std::string_view what, double& out, std::string* error) const {
        std::optional<double> v = ParseNumber(tokens_[index].text);
        if (!v) {
            *error = std::string(ScriptVerbName(action_.verb)) + " " + std::string(what) + ": '" +
                     QuotedText(tokens_[index].text) + "' is not a number";
            return false;
        }
        out = *v;
        return true;
    }

    // A viewport coordinate or delta: 1 is the whole screen, so anything past kMaxViewport lies far
    // off it. The bound keeps the screen point a finite float, which a recording must write back.
    bool Point(size_t index, std::string_view what, double& out, std::string* error) const {
        if (!Number(index, what, out, error)) return false;
        // Exactly 1000 or -1000 passes. Written this way round, the test also turns away NaN,
        // which compares false. By now out holds the bad value, but the caller drops the whole
        // action.
        if (std::abs(out) <= kMaxViewport) return true;
        *error = std::string(ScriptVerbName(action_.verb)) + " " + std::string(what) + ": '" +
                 QuotedText(tokens_[index].text) + "' is outside -1000..1000 (viewport units)";
        return false;
    }

    std::string_view line_;
    const std::vector<Token>& tokens_;
    ScriptAction& action_;
};

}  // namespace

std::string_view ScriptVerbName(ScriptVerb verb) {
    for (const auto& [name, v] : kVerbs)
        if (v == verb) return name;
    return "?";
}

// A single letter or digit goes by its character and never reaches the table.
Key KeyFromName(std::string_view name) {
    if (name.size() == 1 && std::isalnum(static_cast<unsigned char>(name[0]))) return KeyFromChar(name[0]);
    for (const auto& [n, key] : kKeyNames)
        if (n == name) return key;
    return Key::None;
}

std::string KeyName(Key key) {
    const int k = static_cast<int>(key);
    // Counts from Key::A, so it relies on the letter keys being consecutive: two past Key::A gives
    // C. The digits below work the same way.
    if (key >= Key::A && key <= Key::Z) return std::string(1, static_cast<char>('A' + (k - static_cast<int>(Key::A))));
    if (key >= Key::Alpha0 && key <= Key::Alpha9)
        return std::string(1, static_cast<char>('0' + (k - static_cast<int>(Key::Alpha0))));
    for (const auto& [n, named] : kKeyNames)
        if (named == key) return std::string(n);
    return "";
}

// A quit counts even if it stands behind a wait that may never end; the runner's time limit covers
// that case.
bool Script::quits() const {
    for (const ScriptAction& a : actions)
        if (a.verb == ScriptVerb::QUIT) return true;
    return false;
}

ScriptParse ParseScript(std::string_view text) {
    ScriptParse result;
    double lastTime = 0;
    // The last accepted time as it was typed, so the message can quote it in the script's own
    // form.
    std::string lastTimeText;
    int lineNumber = 0;
    ForEachLine(text, [&](std::string_view line) {
        // Counted before any return, so blank, comment and bad lines keep the numbering in step
        // with the text.
        ++lineNumber;
        auto fail = [&](std::string message) { result.errors.push_back({lineNumber, std::move(message)}); };
        std::vector<Token> tokens;
        std::string error;
        if (!Tokenize(line, tokens, &error)) {
            fail(error);
            return;
        }
        // A blank or comment-only line tokenizes without error into nothing.
        if (tokens.empty()) return;

        ScriptAction action;
        action.line = lineNumber;
        std::optional<double> time = tokens[0].quoted ? std::nullopt : ParseNumber(tokens[0].text);
        if (!time || *time < 0) {
            fail("'" + QuotedText(tokens[0].text) + "' is not a time (seconds from 0, as in 1.5)");
            return;
        }
        if (*time > kMaxScriptSeconds) {
            fail("time " + tokens[0].text + " is beyond the longest run (" + kMaxScriptText + " s, as for --seconds)");
            return;
        }
        action.time = *time;
        if (tokens.size() < 2) {
            fail("an action must follow the time");
            return;
        }
        bool known = false;
        for (const auto& [name, verb] : kVerbs) {
            if (!tokens[1].quoted && tokens[1].text == name) {
                action.verb = verb;
                known = true;
            }
        }
        if (!known) {
            fail("unknown action '" + QuotedText(tokens[1].text) + "' (press, quit, swipe, down, up, hold or wait)");
            return;
        }
        if (!LineParser(line, tokens, action).Arguments(&error)) {
            fail(error);
            return;
        }
        // Actions run in file order, so a time that goes back would silently run late.
        if (action.time < lastTime) {
            fail("time " + tokens[0].text + " is earlier than the time before it (" + lastTimeText + ")");
            return;
        }
        // Only an accepted line moves the time on. With lines at 1, 5 and 3 where the one at 5 is
        // bad, 3 is compared with 1 and passes. Equal times are fine and run in file order.
        lastTime = action.time;
        lastTimeText = tokens[0].text;
        result.script.actions.push_back(std::move(action));
    });
    return result;
}

}  // namespace yf::app
