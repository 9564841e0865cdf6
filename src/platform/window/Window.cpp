/*
 * Opens an SDL window with an OpenGL context, sets Dear ImGui up on it and takes it all down
 * again. Open fills the Window step by step and the destructor checks which steps were reached, so
 * a failure halfway cleans up by dropping the unique_ptr. A frame goes BeginGui, widgets, EndGui,
 * Swap. ReadPixels reads the back buffer, so it belongs after the drawing and before Swap.
 */
#include "platform/window/Window.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include <SDL.h>
#include <epoxy/gl.h>
#include <imgui.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>

namespace yf {

namespace {

// Debian's DejaVu fonts (fonts-dejavu-core); the first that exists is used.
constexpr const char* kTextFonts[] = {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"};
constexpr const char* kPanelFonts[] = {"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
                                       "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"};

// The error_code overload makes a path that cannot be checked count as missing instead of
// throwing. The returned pointer is one of those passed in, so the strings must outlive it.
const char* FirstExisting(std::initializer_list<const char*> paths) {
    std::error_code ec;
    for (const char* p : paths)
        if (std::filesystem::exists(p, ec)) return p;
    return nullptr;
}

}  // namespace

std::unique_ptr<Window> Window::Open(const WindowSettings& settings, std::string* error) {
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // DISPLAY and WAYLAND_DISPLAY count only when not empty, while SDL_VIDEODRIVER merely has to
    // be set, which lets a chosen SDL driver run without either display.
    if ((!display || !*display) && (!wayland || !*wayland) && !std::getenv("SDL_VIDEODRIVER")) {
        *error = "no display (DISPLAY is not set)";
        return nullptr;
    }
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        *error = std::string("no display (SDL: ") + SDL_GetError() + ")";
        return nullptr;
    }
    // SDL reads these attributes while creating the window and the context, so they have to be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    // Touch gives finger events of its own; mice made up from touches would press twice.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");

    // From here on each early return destroys w, whose destructor also calls SDL_Quit. Plain new
    // is needed because make_unique cannot reach the private constructor.
    std::unique_ptr<Window> w(new Window());
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (settings.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    w->window_ = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  settings.width, settings.height, flags);
    if (!w->window_) {
        *error = std::string("cannot open a window (SDL: ") + SDL_GetError() + ")";
        return nullptr;
    }
    w->context_ = SDL_GL_CreateContext(w->window_);
    if (!w->context_) {
        *error = std::string("no OpenGL 3.3 core context (SDL: ") + SDL_GetError() + ")";
        return nullptr;
    }
    SDL_GL_MakeCurrent(w->window_, w->context_);
    // epoxy reports the version as major * 10 + minor, so 33 means 3.3. It asks the current
    // context, hence the MakeCurrent just before.
    if (epoxy_gl_version() < 33) {
        *error = "the display's OpenGL is older than 3.3";
        return nullptr;
    }
    w->SetVsync(settings.vsync);

    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    // No imgui.ini next to wherever the program was started.
    io.IniFilename = nullptr;
    ImGui::StyleColorsDark();
    if (const char* text = FirstExisting({kTextFonts[0]}))
        io.Fonts->AddFontFromFileTTF(text, 17.0f);
    else
        io.Fonts->AddFontDefault();
    // Added after the text font on purpose: ImGui takes the first font in the atlas as its
    // default.
    if (const char* panel = FirstExisting({kPanelFonts[0], kPanelFonts[1]}))
        w->panelFont_ = io.Fonts->AddFontFromFileTTF(panel, 64.0f);
    ImGui_ImplSDL2_InitForOpenGL(w->window_, w->context_);
    ImGui_ImplOpenGL3_Init("#version 330 core");
    // Set only once both backends are running, so that the destructor does not shut down an ImGui
    // that was never started.
    w->imgui_ = true;
    return w;
}

// The order matters: ImGui's OpenGL backend frees its GL objects while the context still exists,
// the context goes before its window, and SDL itself goes last.
Window::~Window() {
    if (imgui_) {
        ImGui_ImplOpenGL3_Shutdown();
        ImGui_ImplSDL2_Shutdown();
        ImGui::DestroyContext();
    }
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_Quit();
}

Vector2 Window::drawableSize() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

Vector2 Window::windowSize() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

void Window::SetVsync(bool on) { SDL_GL_SetSwapInterval(on ? 1 : 0); }

// The backends go first because ImGui::NewFrame relies on the display size and time step that the
// SDL backend fills in.
void Window::BeginGui() {
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
}

void Window::EndGui() {
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

void Window::Swap() { SDL_GL_SwapWindow(window_); }

// When the drawable is empty this returns false with width and height already overwritten, but
// rgba untouched.
bool Window::ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) const {
    Vector2 size = drawableSize();
    width = static_cast<int>(size.x);
    height = static_cast<int>(size.y);
    if (width <= 0 || height <= 0) return false;
    std::vector<uint8_t> bottomUp(static_cast<size_t>(width) * height * 4);
    // Rows are packed without padding, so each takes exactly width * 4 bytes, as the copy below
    // assumes.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    rgba.resize(bottomUp.size());
    const size_t row = static_cast<size_t>(width) * 4;
    // OpenGL delivers the bottom row first, so rows are copied in reverse: at height 3, output row
    // 0 comes from row 2.
    for (int y = 0; y < height; ++y)
        std::copy_n(&bottomUp[static_cast<size_t>(height - 1 - y) * row], row, &rgba[static_cast<size_t>(y) * row]);
    return true;
}

}  // namespace yf
