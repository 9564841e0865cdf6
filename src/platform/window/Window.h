#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/math/Vector2.h"

struct SDL_Window;
struct ImFont;

namespace yf {

struct WindowSettings {
    int width = 540;
    int height = 960;
    bool fullscreen = false;
    bool vsync = true;
    std::string title = "Yardfront";
};

// An SDL2 window with an OpenGL 3.3 core context (through libepoxy) and Dear ImGui set up on it
// with its SDL2 and OpenGL3 backends. One at a time.
class Window {
public:
    // The window, or null with a one-line reason in `error` (no display, no OpenGL 3.3).
    static std::unique_ptr<Window> Open(const WindowSettings& settings, std::string* error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    SDL_Window* sdl() const { return window_; }
    // The size in pixels that OpenGL draws into.
    Vector2 drawableSize() const;
    // The size in the units mouse events use.
    Vector2 windowSize() const;
    void SetVsync(bool on);

    // ImGui's frame: Begin after the events, End draws it over the scene.
    void BeginGui();
    void EndGui();
    void Swap();

    // A large bold face for the game's panels (null when no font file was found: ImGui's own
    // font is used then). Draw it at any size with ImDrawList::AddText.
    ImFont* panelFont() const { return panelFont_; }
    // The drawn frame before the swap, top row first, RGBA.
    bool ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) const;

private:
    Window() = default;

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    ImFont* panelFont_ = nullptr;
    bool imgui_ = false;
};

}  // namespace yf
