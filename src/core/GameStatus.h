#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace yf {

// The game state held by GameManager.
enum class GameStatus : int32_t {
    MENU = 0,
    PLAY = 1,
    FAIL = 2,
    SUCCESS = 3,
};

// "MENU", "PLAY", "FAIL", "SUCCESS" ("UNKNOWN" for a value outside the enumeration).
std::string_view GameStatusName(GameStatus status);
// The inverse of GameStatusName, for the simulator's conditions.
std::optional<GameStatus> ParseGameStatus(std::string_view name);

}  // namespace yf
