#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/GameStatus.h"

namespace yf::app {

struct GameSnapshot;

// A state of the game a run can stop at (--until) or a script can wait for (wait):
// "lost", "won:N", "status:NAME", "level:N", "panel:NAME".
struct StopCondition {
    enum class Kind { LOST, WON, STATUS, LEVEL, PANEL };
    Kind kind = Kind::LOST;
    int count = 0;  // won: levels won at least; level: the level index
    GameStatus status = GameStatus::MENU;
    std::string panel;  // a UIManager panel field, or "none"

    bool HeldBy(const GameSnapshot& game) const;
    std::string ToString() const;

    // nullopt with a message in *error for text that names no condition.
    static std::optional<StopCondition> Parse(std::string_view text, std::string* error);
};

}  // namespace yf::app
