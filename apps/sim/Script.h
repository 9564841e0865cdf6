#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/StopCondition.h"
#include "platform/input/Key.h"

namespace yf::app {

enum class ScriptVerb { PRESS, QUIT, SWIPE, DOWN, UP, HOLD, WAIT };

std::string_view ScriptVerbName(ScriptVerb verb);

// A key as scripts name it: a letter or digit ("L", "7") or a name ("Space", "LeftArrow");
// Key::None for anything else.
Key KeyFromName(std::string_view name);
// The name scripts and recordings use for a key ("L", "7", "Space"); empty for Key::None.
std::string KeyName(Key key);

// One line of a simulator script: `TIME VERB ARGS...`.
struct ScriptAction {
    int line = 0;
    // Seconds of game time since the run began.
    double time = 0;
    ScriptVerb verb = ScriptVerb::QUIT;
    // press: the button label; swipe: the object name; hold: the key.
    std::string text;
    // swipe: the viewport delta of the release; down, up: the viewport point.
    double x = 0;
    double y = 0;
    // hold: the key and how long it stays down; wait without a condition: how long it holds
    // later actions back.
    Key key = Key::None;
    double seconds = 0;
    // wait: later actions hold back until it holds.
    std::optional<StopCondition> condition;
    // wait SECONDS: the game time it was reached at, set while the script runs.
    std::optional<double> waitStartedAt;
};

struct ScriptError {
    int line = 0;
    std::string message;
};

// A parsed script: actions in file order, their times never decreasing.
struct Script {
    std::vector<ScriptAction> actions;
    bool quits() const;
};

struct ScriptParse {
    Script script;
    // Every bad line, in order; a script with errors is not run.
    std::vector<ScriptError> errors;
};

// Plain text, one action a line; `#` outside double quotes starts a comment, blank lines are
// skipped. A label or name may be quoted ("Next level"); press also takes the rest of the line.
ScriptParse ParseScript(std::string_view text);

}  // namespace yf::app
