/*
 * Takes window events first, then swaps the render camera, then draws into the world and over it.
 * OnEvent returns true for input the editor keeps and false for input left to the game. While the
 * view is open, mouse drags change the orbit camera, OverrideCamera turns that camera into the
 * frame's view and keeps a copy, and the next ctrl + click casts its ray through this copy. The
 * picked handle is shared: the click and the hierarchy write it, while the world drawing, the
 * toolbar and the inspector read it.
 */
#include "platform/window/editor/EditorView.h"

#include <SDL.h>
#include <imgui.h>

#include <algorithm>

#include "platform/engine/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/window/editor/ObjectPicker.h"

namespace yf {

namespace {

// A window point (SDL's, from the top left) as a point of the game's screen (pixels from the
// bottom left), the screen being letterboxed into the window at its own shape.
Vector2 ToScreen(const SDL_Event& event, int x, int y, Vector2 screenSize) {
    // With a 1000 x 1000 window and an 800 x 400 screen, scale is 1.25, left is 0 and top is 250,
    // so window point (500, 250) becomes (400, 400), the middle of the screen's top edge. Points
    // on the letterbox bars land outside the screen's range and are not clamped.
    int w = 1, h = 1;
    if (SDL_Window* window = SDL_GetWindowFromID(event.button.windowID)) SDL_GetWindowSize(window, &w, &h);
    const float scale = std::min(static_cast<float>(w) / screenSize.x, static_cast<float>(h) / screenSize.y);
    const float left = (static_cast<float>(w) - screenSize.x * scale) * 0.5f;
    const float top = (static_cast<float>(h) - screenSize.y * scale) * 0.5f;
    return {(static_cast<float>(x) - left) / scale, screenSize.y - (static_cast<float>(y) - top) / scale};
}

bool IsMouse(const SDL_Event& e) {
    return e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP || e.type == SDL_MOUSEMOTION ||
           e.type == SDL_MOUSEWHEEL;
}

}  // namespace

// The flag follows this object's lifetime and not open_, so SetOpen leaves it alone.
EditorView::EditorView(Engine& engine) : engine_(engine) { engine_.runState().editorView = true; }

EditorView::~EditorView() { engine_.runState().editorView = false; }

// Both drags are dropped here, because a button released while the view is closed never reaches
// OnMouse; a drag left on would resume at the next opening.
void EditorView::SetOpen(bool open) {
    open_ = open;
    turning_ = panning_ = false;
}

// The reveal waits for the hierarchy's next draw. Clicks inside the hierarchy write picked_
// directly and so don't make the list scroll.
void EditorView::Pick(ObjectHandle object) {
    picked_ = object;
    hierarchy_.Reveal();
}

bool EditorView::OnEvent(const SDL_Event& event, Vector2 screenSize) {
    // Key repeats are left out, or holding F1 would flip the view open and shut.
    if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_F1 && event.key.repeat == 0) {
        SetOpen(!open_);
        return true;
    }
    if (!open_) return false;
    if (IsMouse(event)) return OnMouse(event, screenSize);
    // Typing into a panel is not the game's.
    if ((event.type == SDL_KEYDOWN || event.type == SDL_KEYUP || event.type == SDL_TEXTINPUT) &&
        ImGui::GetIO().WantCaptureKeyboard)
        return true;
    return false;
}

bool EditorView::OnMouse(const SDL_Event& event, Vector2 screenSize) {
    const ImGuiIO& io = ImGui::GetIO();
    // Over a panel the mouse is the panels' (ImGui has seen the event already).
    const bool overPanel = io.WantCaptureMouse && !turning_ && !panning_;
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
            // A drag begun in the view makes overPanel false, so it carries on when the pointer
            // crosses a panel.
            if (overPanel) return true;
            if (event.button.button == SDL_BUTTON_RIGHT) {
                (SDL_GetModState() & KMOD_SHIFT ? panning_ : turning_) = true;
            } else if (event.button.button == SDL_BUTTON_MIDDLE) {
                panning_ = true;
            } else if (event.button.button == SDL_BUTTON_LEFT) {
                // A plain click is the game's, so a designer can play on under the drawing.
                if (!(SDL_GetModState() & KMOD_CTRL)) return false;
                // view_ is the camera last handed out by OverrideCamera, so the ray goes through
                // the picture the designer clicked on.
                const Vector2 p = ToScreen(event, event.button.x, event.button.y, screenSize);
                Pick(ObjectPicker::Pick(engine_.scene(), view_.ScreenPointToRay(p, screenSize)));
                picking_ = true;
            }
            return true;
        case SDL_MOUSEBUTTONUP:
            // Shift is read at the press alone and may have changed since, so the right button's
            // release ends whichever drag it started.
            if (event.button.button == SDL_BUTTON_RIGHT) turning_ = panning_ = false;
            if (event.button.button == SDL_BUTTON_MIDDLE) panning_ = false;
            if (event.button.button == SDL_BUTTON_LEFT) {
                // The release of a pick is the editor's; any other release goes to the game.
                const bool wasPick = picking_;
                picking_ = false;
                return wasPick;
            }
            return true;
        case SDL_MOUSEMOTION:
            if (!turning_ && !panning_) return false;
            if (turning_) orbit_.Orbit(static_cast<float>(event.motion.xrel), static_cast<float>(event.motion.yrel));
            if (panning_) {
                int w = 1, h = 1;
                if (SDL_Window* window = SDL_GetWindowFromID(event.motion.windowID)) SDL_GetWindowSize(window, &w, &h);
                orbit_.Pan(static_cast<float>(event.motion.xrel), static_cast<float>(event.motion.yrel),
                           static_cast<float>(h));
            }
            return true;
        case SDL_MOUSEWHEEL:
            // Over a panel the wheel is still kept from the game, but doesn't zoom.
            if (!overPanel) orbit_.Zoom(static_cast<float>(event.wheel.y));
            return true;
        default: return false;
    }
}

bool EditorView::OverrideCamera(ViewCamera& camera) {
    if (!open_) return false;
    // On entry `camera` holds the game's view, so it must be read here, before it is overwritten
    // below.
    if (takeGameView_) {
        orbit_.LookAs(camera);
        takeGameView_ = false;
    }
    ViewCamera v = orbit_.view();
    // The orbit camera has no clip planes of its own and borrows the game's each frame.
    v.nearClip = camera.nearClip;
    v.farClip = camera.farClip;
    camera = view_ = v;
    return true;
}

void EditorView::DrawWorld(LineBatch& batch, const ViewCamera&) {
    // This runs whether or not the view is open, and the name is kept until an object answers to
    // it, so an object spawned later is still found.
    if (!pendingPick_.empty())
        if (GameObject* o = engine_.scene().FindByName(pendingPick_)) {
            Pick(o->handle());
            pendingPick_.clear();
        }
    if (open_) drawing_.Draw(engine_, picked_, batch);
}

void EditorView::DrawToolbar() {
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    ImGui::SetNextWindowPos(ImVec2(display.x - 8, display.y - 8), ImGuiCond_FirstUseEver, ImVec2(1, 1));
    ImGui::SetNextWindowBgAlpha(0.8f);
    if (ImGui::Begin("Editor (F1)", nullptr, ImGuiWindowFlags_AlwaysAutoResize)) {
        ImGui::Checkbox("drawing", &drawing_.componentDrawing);
        ImGui::Checkbox("colliders", &drawing_.colliders);
        ImGui::Checkbox("triggers", &drawing_.triggers);
        // Only a request: the next OverrideCamera has the game's camera at hand and carries it
        // out.
        if (ImGui::Button("game view")) takeGameView_ = true;
        // Get gives null once the object is gone, and the focus button goes with it.
        if (const GameObject* p = picked_.Get()) {
            ImGui::SameLine();
            if (ImGui::Button("focus")) orbit_.Focus(p->transform().position());
        }
    }
    ImGui::End();
}

void EditorView::DrawGui(const FrameStats& stats, Vector2) {
    // A reveal asked for while closed stays pending, since the hierarchy isn't drawn. The
    // hierarchy comes before the inspector, so a click in the list shows its object in the same
    // frame.
    if (!open_) return;
    DrawToolbar();
    hierarchy_.Draw(engine_.scene(), picked_);
    inspector_.Draw(picked_);
    stats_.Draw(stats);
}

}  // namespace yf
