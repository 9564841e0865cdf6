#pragma once

#include <string>

#include "platform/scene/Handle.h"
#include "platform/window/WindowLayer.h"
#include "platform/window/editor/EditorDrawing.h"
#include "platform/window/editor/HierarchyPanel.h"
#include "platform/window/editor/InspectorPanel.h"
#include "platform/window/editor/OrbitCamera.h"
#include "platform/window/editor/StatsPanel.h"
#include "platform/window/ViewCamera.h"

namespace yf {

class Engine;

// The level designer's view, switched with F1: a free orbit camera (right mouse drag turns,
// shift + right or middle drag pans, the wheel zooms), the components' editor drawing, collider
// wireframes and trigger volumes, the road's path, a scene hierarchy, an inspector of the picked
// object (ctrl + left click in the view, or a click in the hierarchy, picks) and the frame's
// statistics.
//
// It only reads the scene. The game runs on underneath: plain clicks and keys still reach it and
// the window (Space pauses, `.` steps), and the game aims with its own camera, whichever way the
// editor looks.
class EditorView : public WindowLayer {
public:
    // The run knows of the view from the start, not only while it is open: opened on a paused
    // game, it draws what the last frame left.
    explicit EditorView(Engine& engine);
    ~EditorView() override;
    EditorView(const EditorView&) = delete;
    EditorView& operator=(const EditorView&) = delete;

    bool isOpen() const { return open_; }
    void SetOpen(bool open);
    ObjectHandle picked() const { return picked_; }
    void Pick(ObjectHandle object);
    // Picks the first object of this name in scene order as soon as one exists.
    void PickNamed(std::string name) { pendingPick_ = std::move(name); }
    OrbitCamera& orbit() { return orbit_; }
    EditorDrawing& drawing() { return drawing_; }

    bool OnEvent(const SDL_Event& event, Vector2 screenSize) override;
    bool OverrideCamera(ViewCamera& camera) override;
    void DrawWorld(LineBatch& batch, const ViewCamera& camera) override;
    void DrawGui(const FrameStats& stats, Vector2 screenSize) override;

private:
    bool OnMouse(const SDL_Event& event, Vector2 screenSize);
    void DrawToolbar();

    Engine& engine_;
    bool open_ = false;
    // The orbit camera starts from the game's view the first time the editor opens, and again
    // when the designer asks for it.
    bool takeGameView_ = true;
    bool turning_ = false;
    bool panning_ = false;
    // A ctrl + left click picked; its release is the editor's too.
    bool picking_ = false;
    OrbitCamera orbit_;
    ViewCamera view_;
    EditorDrawing drawing_;
    ObjectHandle picked_;
    std::string pendingPick_;
    HierarchyPanel hierarchy_;
    InspectorPanel inspector_;
    StatsPanel stats_;
};

}  // namespace yf
