#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/math/Vector2.h"
#include "platform/window/WindowLayer.h"

namespace yf {
class Engine;
class GameWindow;
class Window;
}  // namespace yf

namespace yf::app {

class WindowPlayer;

// Draws the UIManager's shown panel over the game: its Texts and Buttons in scene order, large
// enough to read and to tap on a phone-sized window, the level number where a Text asks for it,
// and the window's pause card. A tap that starts and ends on a button presses it through the
// player, exactly as a script's `press LABEL`; a tap that starts on a button never reaches the game.
class PanelOverlay : public WindowLayer {
public:
    PanelOverlay(Engine& engine, GameWindow& gameWindow, Window& window, WindowPlayer& player);

    bool OnEvent(const SDL_Event& event, Vector2 screenSize) override;
    void DrawGui(const FrameStats& stats, Vector2 screenSize) override;

    // The centre of the button with this label as last drawn, in window units; none when no such
    // button is on screen.
    std::optional<Vector2> ButtonCentre(const std::string& label) const;
    // Every game button as last drawn: its label and its rectangle in window units from the top left.
    struct ButtonArea {
        std::string label;
        float x0, y0, x1, y1;
    };
    std::vector<ButtonArea> buttons() const;
    // Whether a frame has been drawn yet (before it, no button is known).
    bool drawn() const { return drawn_; }

private:
    struct Rect {
        float x0, y0, x1, y1;
        bool Contains(Vector2 p) const { return p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1; }
    };
    struct Target {
        std::string label;
        Rect rect;
        // A game button (pressed through the player) or one of the pause card's.
        enum class Kind { GAME, RESUME, QUIT } kind = Kind::GAME;
    };

    void DrawPanel(const Rect& area, float unit);
    void DrawPause(const Rect& area, float unit);
    void DrawButton(const Target& target, float unit, unsigned colour);
    void DrawText(const std::string& text, Vector2 centre, float size, unsigned colour, float wrap = 0);
    void Release(Vector2 at);
    const Target* TargetAt(Vector2 at) const;

    Engine& engine_;
    GameWindow& gameWindow_;
    Window& window_;
    WindowPlayer& player_;
    std::vector<Target> targets_;
    std::optional<std::string> held_;
    std::optional<Target::Kind> heldKind_;
    bool drawn_ = false;
};

}  // namespace yf::app
