/*
 * Draws one frame's figures in a small ImGui window, keeping nothing between calls, so it must run
 * inside an ImGui frame.
 */
#include "platform/window/editor/StatsPanel.h"

#include <imgui.h>

namespace yf {

void StatsPanel::Draw(const FrameStats& s) {
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    // The pivot (1, 0) pins the window's top-right corner 8 units from the display's top and right
    // edges; FirstUseEver leaves a position the user chose alone.
    ImGui::SetNextWindowPos(ImVec2(display.x - 8, 8), ImGuiCond_FirstUseEver, ImVec2(1, 0));
    ImGui::SetNextWindowBgAlpha(0.8f);
    if (!ImGui::Begin("Frame", nullptr, ImGuiWindowFlags_AlwaysAutoResize)) {
        // ImGui requires End after every Begin, even when Begin returns false for a collapsed
        // window.
        ImGui::End();
        return;
    }
    ImGui::Text("logic   %6.2f ms (%d steps)", s.logicMs, s.steps);
    ImGui::Text("physics %6.2f ms", s.physicsMs);
    ImGui::Text("render  %6.2f ms", s.renderMs);
    ImGui::Text("frame   %6.2f ms", s.totalMs);
    ImGui::Separator();
    ImGui::Text("draw calls %d (meshes %d)", s.drawCalls, s.meshDrawCalls);
    ImGui::Text("instances %d, particles %d", s.instances, s.particles);
    ImGui::Text("objects %d", s.objects);
    ImGui::Separator();
    ImGui::Text("frame %llu, %.2f s%s", static_cast<unsigned long long>(s.frame), s.gameTime,
                s.paused ? ", paused" : "");
    ImGui::Text("speed %.2fx", static_cast<double>(s.speed));
    ImGui::End();
}

}  // namespace yf
