/*
 * Turns the text of a stop condition into a kind with one operand, tests it against a game
 * snapshot, and writes it back as text. Parse splits at the first colon and fills only the operand
 * its kind uses; HeldBy and ToString then switch on that kind. HeldBy keeps no state, so each
 * answer depends on the given snapshot alone.
 */
#include "sim/StopCondition.h"

#include <array>
#include <limits>

#include "sim/GameSnapshot.h"
#include "sim/QuotedText.h"
#include "sim/TextNumbers.h"

namespace yf::app {

namespace {
// The panel error message in Parse spells these names out again, so a change here needs the same
// change there.
constexpr std::array<std::string_view, 5> kPanels = {"menuPanel", "gamePanel", "successPanel", "failPanel", "none"};
}  // namespace

bool StopCondition::HeldBy(const GameSnapshot& game) const {
    switch (kind) {
        // A lost level leaves the game in FAIL until the restart reloads the scene.
        case Kind::LOST: return game.gameStatus == GameStatus::FAIL;
        // At least, not exactly: won:2 still holds at three wins, whereas level:2 stops holding
        // once the index moves on.
        case Kind::WON: return game.levelsWon >= count;
        case Kind::STATUS: return game.gameStatus == status;
        case Kind::LEVEL: return game.levelIndex == count;
        case Kind::PANEL: return game.panel == panel;
    }
    return false;
}

std::string StopCondition::ToString() const {
    switch (kind) {
        case Kind::LOST: return "lost";
        case Kind::WON: return "won:" + std::to_string(count);
        case Kind::STATUS: return "status:" + std::string(GameStatusName(status));
        case Kind::LEVEL: return "level:" + std::to_string(count);
        case Kind::PANEL: return "panel:" + panel;
    }
    return "";
}

std::optional<StopCondition> StopCondition::Parse(std::string_view text, std::string* error) {
    // Writes the message only if the caller passed a place for it; a successful parse leaves
    // *error untouched.
    auto fail = [&](std::string message) -> std::optional<StopCondition> {
        if (error) *error = std::move(message);
        return std::nullopt;
    };
    StopCondition c;
    // Relies on a default-constructed condition being of kind LOST. The whole text must match, so
    // "lost:1" ends as unknown.
    if (text == "lost") return c;
    size_t colon = text.find(':');
    std::string_view head = text.substr(0, colon);
    // Without the npos check, colon + 1 would wrap to 0 and "won" would become its own argument.
    std::string_view arg = colon == std::string_view::npos ? std::string_view() : text.substr(colon + 1);
    if (head == "status") {
        std::optional<GameStatus> s = ParseGameStatus(arg);
        if (!s) return fail("'" + QuotedText(text) + "': status must be MENU, PLAY, FAIL or SUCCESS");
        c.kind = Kind::STATUS;
        c.status = *s;
        return c;
    }
    if (head == "panel") {
        for (std::string_view p : kPanels) {
            if (p != arg) continue;
            c.kind = Kind::PANEL;
            c.panel = std::string(arg);
            return c;
        }
        return fail("'" + QuotedText(text) + "': panel must be menuPanel, gamePanel, successPanel, failPanel or none");
    }
    if (head == "won" || head == "level") {
        std::optional<uint64_t> n = ParseUnsigned(arg);
        // Checked while still 64 bits wide, so the cast below cannot change the value: 2147483647
        // passes, 2147483648 fails where int has 32 bits.
        if (!n || *n > static_cast<uint64_t>(std::numeric_limits<int>::max()))
            return fail("'" + QuotedText(text) + "': " + std::string(head) + " needs a whole number, as in " +
                        std::string(head) + ":1");
        c.kind = head == "won" ? Kind::WON : Kind::LEVEL;
        c.count = static_cast<int>(*n);
        return c;
    }
    return fail("unknown condition '" + QuotedText(text) + "' (lost, won:N, status:NAME, level:N or panel:NAME)");
}

}  // namespace yf::app
