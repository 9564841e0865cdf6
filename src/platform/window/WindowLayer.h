#pragma once

#include "platform/math/Vector2.h"
#include "platform/window/FrameStats.h"

union SDL_Event;

namespace yf {

class LineBatch;
struct ViewCamera;

// Something the window shows on top of, or instead of, the game's view: the game's panels, the
// editor view. Layers are called in the order they were added; every hook defaults to nothing.
// All hooks run on the main thread between logic steps, so a layer may read the scene freely; it
// must not change game state except through the input it is given to feed.
class WindowLayer {
public:
    virtual ~WindowLayer() = default;

    // Every window event before the game's input sees it. Returning true consumes it: later layers
    // and the game do not get it. `screenSize` is the drawable size in pixels.
    virtual bool OnEvent(const SDL_Event& event, Vector2 screenSize) {
        (void)event;
        (void)screenSize;
        return false;
    }
    // Before the scene is drawn: a layer may see the scene from its own camera (the editor's orbit
    // camera); true when it replaced `camera`. The game's input still aims with the main camera.
    virtual bool OverrideCamera(ViewCamera& camera) {
        (void)camera;
        return false;
    }
    // World-space lines and boxes for this frame, drawn with the scene from the same camera.
    virtual void DrawWorld(LineBatch& batch, const ViewCamera& camera) {
        (void)batch;
        (void)camera;
    }
    // ImGui widgets for this frame (between ImGui::NewFrame and ImGui::Render). `stats` are the
    // figures of the frame before.
    virtual void DrawGui(const FrameStats& stats, Vector2 screenSize) {
        (void)stats;
        (void)screenSize;
    }
};

}  // namespace yf
