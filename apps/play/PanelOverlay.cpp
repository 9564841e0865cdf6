/*
 * Draws the active game panel and the pause card with ImGui, and turns taps on their buttons into
 * actions. DrawGui rebuilds `targets_` on each call, and OnEvent tests taps against that list, so
 * input is judged by what was last drawn. A press on a button is remembered in `held_` and
 * `heldKind_`, which are set and cleared together, and Release acts if the pointer is still on the
 * same button. Returning true from OnEvent keeps the event from the game. Coordinates are window
 * units with the origin at the top left.
 */
#include "play/PanelOverlay.h"

#include <algorithm>
#include <cfloat>
#include <cstdio>

#include <SDL.h>
#include <imgui.h>

#include "core/Button.h"
#include "core/Text.h"
#include "core/UIManager.h"
#include "platform/engine/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"
#include "platform/window/GameWindow.h"
#include "platform/window/Window.h"
#include "play/WindowPlayer.h"

namespace yf::app {

namespace {

// The panels are laid out for a 540-unit-wide screen and scaled to the one shown.
constexpr float kDesignWidth = 540.0f;

constexpr ImU32 kWhite = IM_COL32(255, 255, 255, 255);
constexpr ImU32 kInk = IM_COL32(24, 40, 72, 210);
constexpr ImU32 kButtonColours[] = {IM_COL32(76, 196, 72, 255), IM_COL32(255, 160, 36, 255),
                                    IM_COL32(64, 150, 240, 255)};

// Scales the three colour channels and leaves alpha alone, so a darkened button stays as opaque as
// it was.
ImU32 Darker(ImU32 c, float f) {
    ImVec4 v = ImGui::ColorConvertU32ToFloat4(c);
    return ImGui::GetColorU32(ImVec4(v.x * f, v.y * f, v.z * f, v.w));
}

// Texts and buttons are kept in separate lists, and `order` tells how to interleave them. Every
// push to either list needs a matching push to `order`, or DrawPanel would index the wrong item.
struct PanelItems {
    std::vector<std::string> texts;
    std::vector<std::string> buttons;
    // Everything in scene order: true for a button (the next of `buttons`), false for a text.
    std::vector<bool> order;
};

// The panel's Texts and interactable Buttons, depth first in scene order.
void Gather(const GameObject& o, int levelNumber, PanelItems& items) {
    // An inactive object hides its whole subtree, while a disabled component below is skipped
    // alone and the object's children are still visited.
    if (!o.activeSelf()) return;
    for (const auto& c : o.components()) {
        if (!c->enabled) continue;
        if (const auto* t = dynamic_cast<const Text*>(c.get())) {
            std::string s = t->text;
            // The level number is appended to the label: "LEVEL" at number 3 becomes "LEVEL 3",
            // and an empty text becomes just "3".
            if (t->binding == "levelNumber") s += (s.empty() ? "" : " ") + std::to_string(levelNumber);
            items.texts.push_back(s);
            items.order.push_back(false);
        } else if (const auto* b = dynamic_cast<const Button*>(c.get())) {
            if (!b->interactable()) continue;
            items.buttons.push_back(b->label);
            items.order.push_back(true);
        }
    }
    const Transform& t = o.transform();
    for (size_t i = 0; i < t.childCount(); ++i) Gather(t.GetChild(i).gameObject(), levelNumber, items);
}

}  // namespace

PanelOverlay::PanelOverlay(Engine& engine, GameWindow& gameWindow, Window& window, WindowPlayer& player)
    : engine_(engine), gameWindow_(gameWindow), window_(window), player_(player) {}

// Finds a button from the last drawing. Resume and Quit do not count, and while the pause card is
// up there are no game buttons to find, since DrawPause has emptied the list.
std::optional<Vector2> PanelOverlay::ButtonCentre(const std::string& label) const {
    for (const Target& t : targets_)
        if (t.kind == Target::Kind::GAME && t.label == label)
            return Vector2{(t.rect.x0 + t.rect.x1) / 2, (t.rect.y0 + t.rect.y1) / 2};
    return std::nullopt;
}

std::vector<PanelOverlay::ButtonArea> PanelOverlay::buttons() const {
    std::vector<ButtonArea> out;
    for (const Target& t : targets_)
        if (t.kind == Target::Kind::GAME) out.push_back({t.label, t.rect.x0, t.rect.y0, t.rect.x1, t.rect.y1});
    return out;
}

const PanelOverlay::Target* PanelOverlay::TargetAt(Vector2 at) const {
    for (const Target& t : targets_)
        if (t.rect.Contains(at)) return &t;
    return nullptr;
}

bool PanelOverlay::OnEvent(const SDL_Event& e, Vector2 screenSize) {
    (void)screenSize;
    const ScreenMapping& m = gameWindow_.mapping();
    Vector2 at;
    bool down = false, up = false;
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // SDL also sends made-up mouse events for touches. The finger events are handled
            // below, so taking both would count each tap twice.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return false;
            at = {static_cast<float>(e.button.x), static_cast<float>(e.button.y)};
            down = e.type == SDL_MOUSEBUTTONDOWN;
            up = !down;
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
            // Finger positions arrive as fractions of the window, so 0.5 across a window 540 wide
            // is 270.
            at = {e.tfinger.x * m.windowSize.x, e.tfinger.y * m.windowSize.y};
            down = e.type == SDL_FINGERDOWN;
            up = !down;
            break;
        // While a button is held the movement belongs to the overlay; passing it on would let the
        // game see a drag whose press it never received.
        case SDL_MOUSEMOTION:
        case SDL_FINGERMOTION: return held_.has_value();
        default: return false;
    }
    // The pause card covers the game: a tap beside its buttons must not swipe a tank on resume.
    const bool paused = gameWindow_.clock().paused();
    if (down) {
        // A second press while a button is held, such as another finger, is swallowed without
        // changing which button is held.
        if (held_) return true;
        const Target* t = TargetAt(at);
        if (!t) return paused;
        // The label and kind are copied instead of keeping the pointer, because `targets_` is
        // rebuilt by drawing between press and release.
        held_ = t->label;
        heldKind_ = t->kind;
        return true;
    }
    // Looks at `held_` rather than the position, so a release anywhere ends the hold, and the game
    // does not get a release for a press it never saw.
    if (up && held_) {
        Release(at);
        return true;
    }
    // A release always reaches the game: a press it took before the pause must end.
    return false;
}

void PanelOverlay::Release(Vector2 at) {
    // Looked up afresh, since the panel may have changed since the press. Label and kind must both
    // match, so a game button that happens to be called "Resume" is not mistaken for the one on
    // the pause card.
    const Target* t = TargetAt(at);
    // Sliding off a button before letting go cancels the tap, as on a phone.
    if (t && t->label == *held_ && t->kind == *heldKind_) {
        switch (t->kind) {
            case Target::Kind::GAME: player_.PressButton(t->label); break;
            case Target::Kind::RESUME: gameWindow_.clock().SetPaused(false); break;
            case Target::Kind::QUIT: gameWindow_.RequestQuit(); break;
        }
    }
    held_.reset();
    heldKind_.reset();
}

// Draws text centred on a point both ways. A `wrap` of 0 puts everything on one line; otherwise it
// is the widest line allowed, in the same units as `size`.
void PanelOverlay::DrawText(const std::string& text, Vector2 centre, float size, ImU32 colour, float wrap) {
    ImFont* font = window_.panelFont() ? window_.panelFont() : ImGui::GetFont();
    ImDrawList* dl = ImGui::GetBackgroundDrawList();
    // Wrapped lines, each centred on its own.
    std::vector<std::pair<const char*, const char*>> lines;
    const char* begin = text.c_str();
    const char* end = begin + text.size();
    while (begin < end) {
        const char* stop = wrap > 0 ? font->CalcWordWrapPositionA(size / font->FontSize, begin, end, wrap) : end;
        // When the width has no room for even one character, ImGui may return the starting
        // position. Stepping on by one byte guarantees that the loop ends.
        if (stop == begin) stop = begin + 1;
        lines.emplace_back(begin, stop);
        begin = stop;
        while (begin < end && (*begin == ' ' || *begin == '\n')) ++begin;
    }
    // The block of lines is centred as a whole: at size 20 a line takes 22, so three lines take 66
    // and start 33 above the centre.
    const float lineHeight = size * 1.1f;
    float y = centre.y - lineHeight * static_cast<float>(lines.size()) / 2;
    // A soft dark outline keeps white text readable over the bright yard.
    const float o = std::max(1.5f, size * 0.06f);
    for (const auto& [from, to] : lines) {
        ImVec2 extent = font->CalcTextSizeA(size, FLT_MAX, 0, from, to);
        ImVec2 pos(centre.x - extent.x / 2, y + (lineHeight - extent.y) / 2);
        // The dark copies are drawn first, shifted by the outline width, so that the coloured text
        // lands on top of them.
        for (ImVec2 d : {ImVec2(-o, 0), ImVec2(o, 0), ImVec2(0, -o), ImVec2(0, o), ImVec2(o, o)})
            dl->AddText(font, size, ImVec2(pos.x + d.x, pos.y + d.y), kInk, from, to);
        dl->AddText(font, size, pos, colour, from, to);
        y += lineHeight;
    }
}

void PanelOverlay::DrawButton(const Target& t, float unit, ImU32 colour) {
    ImDrawList* dl = ImGui::GetBackgroundDrawList();
    // Both optionals must match the target, the same pair that Release compares, so the pressed
    // look shows on the button that would act.
    const bool pressed = held_ && *held_ == t.label && heldKind_ && *heldKind_ == t.kind;
    const float rounding = (t.rect.y1 - t.rect.y0) / 2;
    // The face normally sits on the target's rectangle with a darker base 6 units lower. Pressing
    // removes the lift, so the face drops onto the base. The rectangle used for hit tests does not
    // move.
    const float lift = pressed ? 0 : 6 * unit;
    dl->AddRectFilled(ImVec2(t.rect.x0, t.rect.y0 + 6 * unit), ImVec2(t.rect.x1, t.rect.y1 + 6 * unit),
                      Darker(colour, 0.6f), rounding);
    ImVec2 a(t.rect.x0, t.rect.y0 + 6 * unit - lift), b(t.rect.x1, t.rect.y1 + 6 * unit - lift);
    dl->AddRectFilled(a, b, pressed ? Darker(colour, 0.85f) : colour, rounding);
    dl->AddRectFilled(ImVec2(a.x + rounding * 0.6f, a.y + 5 * unit), ImVec2(b.x - rounding * 0.6f, a.y + 16 * unit),
                      IM_COL32(255, 255, 255, 60), 6 * unit);
    DrawText(t.label, {(a.x + b.x) / 2, (a.y + b.y) / 2}, 38 * unit, kWhite);
}

void PanelOverlay::DrawPanel(const Rect& area, float unit) {
    const UIManager* ui = engine_.scene().FindObjectOfType<UIManager>();
    if (!ui) return;
    const GameObject* panel = nullptr;
    // If several panels are active at once, the first in this order is drawn and the rest are
    // ignored. Null handles are skipped.
    for (ObjectHandle h : {ui->menuPanel, ui->gamePanel, ui->successPanel, ui->failPanel}) {
        const GameObject* o = h.Get();
        if (o && o->activeInHierarchy()) {
            panel = o;
            break;
        }
    }
    if (!panel) return;
    PanelItems items;
    // levelIndex counts from 0, so the first level is shown as 1.
    Gather(*panel, player_.game().levelIndex + 1, items);
    const float w = area.x1 - area.x0, h = area.y1 - area.y0, cx = (area.x0 + area.x1) / 2;
    ImDrawList* dl = ImGui::GetBackgroundDrawList();

    if (items.buttons.empty()) {
        // A panel without buttons is the in-game HUD: its texts in pills along the top.
        float y = area.y0 + 24 * unit;
        for (size_t i = 0; i < items.texts.size(); ++i) {
            // The first text is the larger one. Each pill is sized from its measured text, and `y`
            // then moves past it, so the pills stack without overlapping.
            float size = (i == 0 ? 36 : 24) * unit;
            ImFont* font = window_.panelFont() ? window_.panelFont() : ImGui::GetFont();
            ImVec2 ext = font->CalcTextSizeA(size, FLT_MAX, 0, items.texts[i].c_str());
            float padX = 26 * unit, padY = 10 * unit;
            dl->AddRectFilled(ImVec2(cx - ext.x / 2 - padX, y), ImVec2(cx + ext.x / 2 + padX, y + ext.y + 2 * padY),
                              IM_COL32(20, 40, 80, 150), (ext.y + 2 * padY) / 2);
            DrawText(items.texts[i], {cx, y + padY + ext.y / 2}, size, kWhite);
            y += ext.y + 2 * padY + 10 * unit;
        }
        return;
    }

    // A panel with buttons fills the screen: a soft veil, then its items from high up in scene
    // order, the first text as the title; the first button starts no higher than the lower third,
    // where a thumb reaches.
    dl->AddRectFilledMultiColor(ImVec2(area.x0, area.y0), ImVec2(area.x1, area.y1), IM_COL32(20, 50, 110, 40),
                                IM_COL32(20, 50, 110, 40), IM_COL32(10, 20, 60, 150), IM_COL32(10, 20, 60, 150));
    // All sizes are multiples of `unit`, so the layout keeps its proportions at any viewport
    // width.
    const float bw = 320 * unit, bh = 88 * unit, gap = 26 * unit;
    float y = area.y0 + h * 0.2f;
    bool buttonsBegun = false;
    size_t text = 0, button = 0;
    // `text` and `button` advance separately through their lists as `order` dictates. For texts
    // `y` is the centre of the line, for buttons it is the top edge.
    for (bool isButton : items.order) {
        if (!isButton) {
            const bool title = text == 0;
            const float size = (title ? 68 : 28) * unit;
            DrawText(items.texts[text], {cx, y}, size, title ? IM_COL32(255, 236, 90, 255) : kWhite, title ? 0 : w * 0.85f);
            y += (title ? 80 : 44) * unit;
            ++text;
            continue;
        }
        // With an area 960 high starting at 0, the first button begins at 633.6 or lower. Texts
        // that already reach further push it down instead of being covered.
        if (!buttonsBegun) y = std::max(y, area.y0 + h * 0.66f);
        buttonsBegun = true;
        Target t{items.buttons[button], {cx - bw / 2, y, cx + bw / 2, y + bh}, Target::Kind::GAME};
        // Registering the target is what makes the button react to taps; drawing alone would leave
        // it dead.
        targets_.push_back(t);
        DrawButton(t, unit, kButtonColours[button % 3]);
        y += bh + gap;
        ++button;
    }
}

void PanelOverlay::DrawPause(const Rect& area, float unit) {
    ImDrawList* dl = ImGui::GetBackgroundDrawList();
    const float h = area.y1 - area.y0, cx = (area.x0 + area.x1) / 2;
    // Throws away the panel's buttons that were just registered, so that taps on the card cannot
    // press a game button hidden underneath. This is why DrawPause must run after DrawPanel.
    targets_.clear();
    dl->AddRectFilled(ImVec2(area.x0, area.y0), ImVec2(area.x1, area.y1), IM_COL32(10, 20, 50, 140));
    DrawText("Paused", {cx, area.y0 + h * 0.3f}, 72 * unit, kWhite);
    DrawText("Space resumes, . steps, Esc quits", {cx, area.y0 + h * 0.3f + 70 * unit}, 24 * unit, kWhite);
    const float bw = 300 * unit, bh = 84 * unit;
    Target resume{"Resume", {cx - bw / 2, area.y0 + h * 0.55f, cx + bw / 2, area.y0 + h * 0.55f + bh},
                  Target::Kind::RESUME};
    // Placed from the bottom edge of Resume, so moving or resizing that button carries Quit along.
    Target quit{"Quit", {cx - bw / 2, resume.rect.y1 + 26 * unit, cx + bw / 2, resume.rect.y1 + 26 * unit + bh},
                Target::Kind::QUIT};
    targets_.push_back(resume);
    targets_.push_back(quit);
    DrawButton(resume, unit, kButtonColours[0]);
    DrawButton(quit, unit, IM_COL32(230, 70, 60, 255));
}

void PanelOverlay::DrawGui(const FrameStats& stats, Vector2 screenSize) {
    (void)screenSize;
    const ScreenMapping& m = gameWindow_.mapping();
    // The game's viewport in window units, from the top left.
    const float sx = m.windowSize.x / m.drawableSize.x, sy = m.windowSize.y / m.drawableSize.y;
    // The viewport counts y from the bottom in drawable pixels, so the axis is flipped and scaled.
    // For a 1080 by 1920 drawable in a 540 by 960 window, a viewport at y 0 with height 1800 gives
    // a top of (1920 - 1800) * 0.5 = 60 and a bottom of 960.
    Rect area{static_cast<float>(m.viewport.x) * sx,
              (m.drawableSize.y - static_cast<float>(m.viewport.y + m.viewport.height)) * sy,
              static_cast<float>(m.viewport.x + m.viewport.width) * sx,
              (m.drawableSize.y - static_cast<float>(m.viewport.y)) * sy};
    // A viewport 270 wide gives a unit of 0.5, which halves everything laid out for the design
    // width.
    const float unit = (area.x1 - area.x0) / kDesignWidth;
    // Cleared even when no panel gets drawn, so that buttons from an earlier frame cannot be
    // tapped.
    targets_.clear();
    DrawPanel(area, unit);
    (void)stats;
    if (gameWindow_.clock().paused()) DrawPause(area, unit);
    // Drawn last so that it stays visible over the pause card. Normal speed shows nothing, while 2
    // shows as "2x" and 0.5 as "0.5x".
    if (float speed = gameWindow_.clock().speed(); speed != 1.0f) {
        char text[16];
        std::snprintf(text, sizeof text, "%gx", static_cast<double>(speed));
        DrawText(text, {area.x1 - 44 * unit, area.y0 + 40 * unit}, 30 * unit, IM_COL32(255, 236, 90, 255));
    }
    drawn_ = true;
}

}  // namespace yf::app
