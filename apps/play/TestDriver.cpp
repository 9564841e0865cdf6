/*
 * Turns script actions into SDL events and drawn frames into screenshots with a JSON description,
 * from two hooks around each rendered frame. BeforeEvents first ends what an earlier call began, a
 * pending release or an expired key hold, then lets Perform push events for the actions that are
 * due. AfterDraw saves the shots that are due, and WriteProbes describes the same frame. While
 * releaseAt_ is set no further action starts, so a press and its release are pushed in different
 * calls.
 */
#include "play/TestDriver.h"

#include <fstream>

#include <SDL.h>
#include <nlohmann/json.hpp>

#include "platform/engine/Engine.h"
#include "platform/input/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"
#include "platform/window/GameWindow.h"
#include "play/PanelOverlay.h"
#include "play/WindowPlayer.h"
#include "sim/SimOutput.h"

namespace yf::app {

namespace {

// Relies on letters and digits being consecutive in Key, as they are in SDL: two after Key::A
// gives SDLK_a + 2, which is SDLK_c. A key with no match is still sent, as SDLK_UNKNOWN.
SDL_Keycode SdlKey(Key key) {
    int k = static_cast<int>(key);
    if (key >= Key::A && key <= Key::Z) return SDLK_a + (k - static_cast<int>(Key::A));
    if (key >= Key::Alpha0 && key <= Key::Alpha9) return SDLK_0 + (k - static_cast<int>(Key::Alpha0));
    switch (key) {
        case Key::Space: return SDLK_SPACE;
        case Key::Return: return SDLK_RETURN;
        case Key::Escape: return SDLK_ESCAPE;
        case Key::Tab: return SDLK_TAB;
        case Key::Backspace: return SDLK_BACKSPACE;
        case Key::LeftArrow: return SDLK_LEFT;
        case Key::RightArrow: return SDLK_RIGHT;
        case Key::UpArrow: return SDLK_UP;
        case Key::DownArrow: return SDLK_DOWN;
        case Key::LeftShift: return SDLK_LSHIFT;
        case Key::RightShift: return SDLK_RSHIFT;
        case Key::LeftControl: return SDLK_LCTRL;
        case Key::RightControl: return SDLK_RCTRL;
        default: return SDLK_UNKNOWN;
    }
}

// The first active object of that name the camera sees, else the first active one (level clones
// repeat names), as the simulator's swipe picks it.
GameObject* FindTarget(Engine& engine, const std::string& name, const Camera* camera) {
    GameObject* target = nullptr;
    GameObject* fallback = nullptr;
    engine.scene().ForEachObject([&](GameObject& o) {
        if (target || o.name() != name || !o.activeInHierarchy() || o.isDestroying()) return;
        Vector3 v = camera ? camera->WorldToViewportPoint(o.transform().position()) : Vector3{};
        // In view means in front of the camera and within 0 to 1 on both axes. Without a camera
        // the first active match becomes the fallback.
        if (camera && v.z > 0 && v.x >= 0 && v.x <= 1 && v.y >= 0 && v.y <= 1)
            target = &o;
        else if (!fallback)
            fallback = &o;
    });
    return target ? target : fallback;
}

}  // namespace

// The engine, window, overlay, player and stream are only referenced, so they must outlive the
// driver. Without a script the action list is empty, and shots and the exit time still work.
TestDriver::TestDriver(Engine& engine, GameWindow& gameWindow, PanelOverlay& overlay, const WindowPlayer& player,
                       const PlaySettings& settings, std::ostream& messages)
    : engine_(engine),
      gameWindow_(gameWindow),
      overlay_(overlay),
      player_(player),
      script_(settings.testScript.value_or(Script{})),
      scriptName_(settings.testScriptName),
      shots_(settings.shots),
      probes_(settings.probes),
      exitAfter_(settings.exitAfter),
      touch_(settings.touch),
      messages_(messages) {}

void TestDriver::Message(const ScriptAction& action, const std::string& text) {
    messages_ << scriptName_ << ":" << action.line << ": " << ScriptVerbName(action.verb) << ": " << text << '\n';
}

void TestDriver::PushButton(bool down, Vector2 window) {
    SDL_Event e{};
    if (touch_) {
        // One finger; SDL gives its position as a fraction of the window.
        const Vector2 size = gameWindow_.mapping().windowSize;
        e.type = down ? SDL_FINGERDOWN : SDL_FINGERUP;
        e.tfinger.touchId = 1;
        e.tfinger.fingerId = 1;
        e.tfinger.x = window.x / size.x;
        e.tfinger.y = window.y / size.y;
        e.tfinger.pressure = down ? 1.0f : 0.0f;
        SDL_PushEvent(&e);
        return;
    }
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    // Whole units only: 100.7 is sent as 100, while the finger branch keeps the fraction.
    e.button.x = static_cast<Sint32>(window.x);
    e.button.y = static_cast<Sint32>(window.y);
    SDL_PushEvent(&e);
}

void TestDriver::PushMotion(Vector2 window) {
    SDL_Event e{};
    if (touch_) {
        const Vector2 size = gameWindow_.mapping().windowSize;
        e.type = SDL_FINGERMOTION;
        e.tfinger.touchId = 1;
        e.tfinger.fingerId = 1;
        e.tfinger.x = window.x / size.x;
        e.tfinger.y = window.y / size.y;
        e.tfinger.pressure = 1.0f;
        SDL_PushEvent(&e);
        return;
    }
    e.type = SDL_MOUSEMOTION;
    e.motion.x = static_cast<Sint32>(window.x);
    e.motion.y = static_cast<Sint32>(window.y);
    SDL_PushEvent(&e);
}

void TestDriver::PushKey(Key key, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = SdlKey(key);
    SDL_PushEvent(&e);
}

Vector2 TestDriver::ViewportToWindow(double x, double y) const {
    // A viewport x of 0.5 on a screen 1080 wide is 540 before ToWindow. Nothing is clamped here,
    // so a swipe may end beyond the screen's edge.
    const ScreenMapping& m = gameWindow_.mapping();
    return m.ToWindow({static_cast<float>(x) * m.screenSize.x, static_cast<float>(y) * m.screenSize.y});
}

bool TestDriver::Perform(const ScriptAction& a) {
    switch (a.verb) {
        case ScriptVerb::PRESS: {
            std::optional<Vector2> at = overlay_.ButtonCentre(a.text);
            if (!at) {
                Message(a, "no button labelled \"" + a.text + "\" on screen; skipped");
                return false;
            }
            PushButton(true, *at);
            // The same spot as the press, since the overlay takes a tap only when it starts and
            // ends on the button.
            releaseAt_ = *at;
            return true;
        }
        case ScriptVerb::SWIPE: {
            const Camera* camera = Camera::main(engine_.scene());
            GameObject* target = camera ? FindTarget(engine_, a.text, camera) : nullptr;
            if (!target) {
                Message(a, "no active object named \"" + a.text + "\" in view; skipped");
                return false;
            }
            Vector3 v = camera->WorldToViewportPoint(target->transform().position());
            PushButton(true, ViewportToWindow(v.x, v.y));
            // Fixed now, so movement in the next frame does not shift it: an object at 0.5, 0.4
            // swiped by 0.2, 0 is released at 0.7, 0.4.
            releaseAt_ = ViewportToWindow(v.x + a.x, v.y + a.y);
            return true;
        }
        case ScriptVerb::DOWN:
        // Leaves releaseAt_ unset, so the script pairs the two itself and later actions may follow
        // in the same call.
        case ScriptVerb::UP: PushButton(a.verb == ScriptVerb::DOWN, ViewportToWindow(a.x, a.y)); return true;
        case ScriptVerb::HOLD:
            PushKey(a.key, true);
            // Does not hold later actions back, so keys can overlap. Pressed at 2.0 for 0.5
            // seconds, the key goes up in the first call at 2.5 or later.
            heldKeys_.push_back({a.key, engine_.time() + a.seconds});
            return true;
        case ScriptVerb::QUIT: {
            SDL_Event e{};
            e.type = SDL_QUIT;
            SDL_PushEvent(&e);
            return true;
        }
        case ScriptVerb::WAIT: return true;
    }
    return false;
}

void TestDriver::BeforeEvents() {
    if (releaseAt_) {
        // A tap or swipe lets go one rendered frame after it pressed, having moved there.
        PushMotion(*releaseAt_);
        PushButton(false, *releaseAt_);
        releaseAt_.reset();
    }
    // The predicate also pushes the key-up, so a hold leaves the list as it is released. Running
    // before the script loop, it lets even a hold of 0 seconds last until the next call.
    std::erase_if(heldKeys_, [&](const HeldKey& k) {
        if (engine_.time() < k.releaseAt) return false;
        PushKey(k.key, false);
        return true;
    });
    // Buttons are known once a frame has been drawn.
    while (next_ < script_.actions.size() && overlay_.drawn() && !releaseAt_) {
        ScriptAction& a = script_.actions[next_];
        if (a.time > engine_.time()) break;
        if (a.verb == ScriptVerb::WAIT) {
            // A condition is tested on the player's last snapshot, and the wait's seconds are then
            // not looked at here.
            if (a.condition && !a.condition->HeldBy(player_.game())) break;
            if (!a.condition) {
                // The clock starts when the wait is reached, not at its listed time: reached at
                // 5.0 with 2 seconds, it ends at 7.0 or later.
                if (!a.waitStartedAt) a.waitStartedAt = engine_.time();
                if (engine_.time() < *a.waitStartedAt + a.seconds) break;
            }
        }
        // Advanced first, so an action that Perform skips is not tried again.
        ++next_;
        Perform(a);
    }
    // Checked after the loop, so actions due by then are still pushed; script lines left over do
    // not delay it.
    if (exitAfter_ && engine_.time() >= *exitAfter_) gameWindow_.RequestQuit();
}

void TestDriver::AfterDraw() {
    // One frame can serve several due shots. List order rules: with times 5 and 3, the second
    // waits until 5.
    while (nextShot_ < shots_.size() && engine_.time() >= shots_[nextShot_].time) {
        const std::string& path = shots_[nextShot_].path;
        if (!gameWindow_.SaveScreenshot(path)) {
            messages_ << "yardfront play: --shot: cannot write '" << path << "'\n";
            // The run goes on; the flag makes PlayInWindow return kExitUsage at the end.
            ok_ = false;
        } else {
            WriteProbes(path + ".json");
        }
        ++nextShot_;
    }
}

void TestDriver::WriteProbes(const std::string& path) const {
    const ScreenMapping& m = gameWindow_.mapping();
    const Camera* camera = Camera::main(engine_.scene());
    nlohmann::ordered_json j;
    j["time"] = PrintedTime(engine_.time());
    j["frame"] = engine_.frameCount();
    j["status"] = player_.game().statusName();
    j["panel"] = player_.game().panel;
    j["width"] = static_cast<int>(m.drawableSize.x);
    j["height"] = static_cast<int>(m.drawableSize.y);
    nlohmann::ordered_json objects = nlohmann::ordered_json::array();
    for (const std::string& name : probes_) {
        engine_.scene().ForEachObject([&](GameObject& o) {
            // Unlike FindTarget, this lists each active match, in view or not, so x and y may lie
            // outside the image. Without a camera the list stays empty.
            if (o.name() != name || !o.activeInHierarchy() || o.isDestroying() || !camera) return;
            Vector3 s = camera->WorldToScreenPoint(o.transform().position());
            // Image pixels: the drawable from the top left.
            float px = static_cast<float>(m.viewport.x) + s.x * static_cast<float>(m.viewport.width) / m.screenSize.x;
            // Screen y runs up and image y down, hence the subtraction: with drawable height 800,
            // viewport y 100 and height 600 on a screen 600 high, y 150 becomes 800 - 250 = 550.
            float py = m.drawableSize.y -
                       (static_cast<float>(m.viewport.y) + s.y * static_cast<float>(m.viewport.height) / m.screenSize.y);
            nlohmann::ordered_json p;
            p["name"] = name;
            p["x"] = px;
            p["y"] = py;
            p["depth"] = s.z;
            p["position"] = {o.transform().position().x, o.transform().position().y, o.transform().position().z};
            if (const MeshRenderer* r = o.GetComponentInChildren<MeshRenderer>()) {
                if (const Material* mat = r->renderedMaterial(0)) {
                    Color c = mat->GetColor("_BaseColor");
                    p["color"] = {c.r, c.g, c.b};
                }
            }
            objects.push_back(std::move(p));
        });
    }
    j["objects"] = std::move(objects);
    // Buttons in image pixels.
    const float sx = m.drawableSize.x / m.windowSize.x, sy = m.drawableSize.y / m.windowSize.y;
    nlohmann::ordered_json buttons = nlohmann::ordered_json::array();
    // These already count from the top left, so scaling is enough: at two drawable pixels per
    // window unit, an edge at 100 becomes 200.
    for (const PanelOverlay::ButtonArea& b : overlay_.buttons())
        buttons.push_back({{"label", b.label}, {"x0", b.x0 * sx}, {"y0", b.y0 * sy}, {"x1", b.x1 * sx}, {"y1", b.y1 * sy}});
    j["buttons"] = std::move(buttons);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << JsonLine(j) << '\n';
}

}  // namespace yf::app
