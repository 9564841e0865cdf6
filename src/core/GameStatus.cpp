/*
 * Converts the game state to its name and back. Parsing compares against GameStatusName for each
 * entry of kAll, so a new state needs both a case in the switch and an entry in that table.
 */
#include "core/GameStatus.h"

#include <array>

namespace yf {

namespace {
constexpr std::array<GameStatus, 4> kAll = {GameStatus::MENU, GameStatus::PLAY, GameStatus::FAIL,
                                            GameStatus::SUCCESS};
}  // namespace

std::string_view GameStatusName(GameStatus status) {
    switch (status) {
        case GameStatus::MENU: return "MENU";
        case GameStatus::PLAY: return "PLAY";
        case GameStatus::FAIL: return "FAIL";
        case GameStatus::SUCCESS: return "SUCCESS";
    }
    return "UNKNOWN";
}

std::optional<GameStatus> ParseGameStatus(std::string_view name) {
    for (GameStatus s : kAll)
        if (GameStatusName(s) == name) return s;
    // Matching is exact: "play" or "UNKNOWN" gives nullopt.
    return std::nullopt;
}

}  // namespace yf
