/*
 * Rebuilds the whole panel from the live object on each draw and keeps nothing between frames. The
 * handle is resolved first, and an empty or dead one ends in a hint. Otherwise the transform's
 * rows are followed by one header per component, whose rows come from SettingsLister and go
 * through the same two-column table.
 */
#include "platform/window/editor/InspectorPanel.h"

#include <imgui.h>

#include <algorithm>
#include <string>

#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/window/editor/SettingsLister.h"

namespace yf {

namespace {

void Row(const char* name, const std::string& value) {
    ImGui::TableNextRow();
    ImGui::TableSetColumnIndex(0);
    ImGui::TextUnformatted(name);
    ImGui::TableSetColumnIndex(1);
    ImGui::TextWrapped("%s", value.c_str());
}

// Three significant digits keep the column narrow: 1.23456 shows as 1.23 and 12345 as 1.23e+04.
std::string Vec(Vector3 v) {
    char text[96];
    // Adding 0 turns -0 into 0.
    std::snprintf(text, sizeof text, "(%.3g, %.3g, %.3g)", static_cast<double>(v.x + 0.0f),
                  static_cast<double>(v.y + 0.0f), static_cast<double>(v.z + 0.0f));
    return text;
}

// EndTable may be called only when this returned true, which is why callers test it first.
bool BeginRows(const char* id) {
    return ImGui::BeginTable(id, 2, ImGuiTableFlags_RowBg | ImGuiTableFlags_SizingStretchProp);
}

}  // namespace

void InspectorPanel::Draw(ObjectHandle picked) {
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    ImGui::SetNextWindowPos(ImVec2(8, display.y - 8), ImGuiCond_FirstUseEver, ImVec2(0, 1));
    // On a display 400 wide the first width is 248 (62%); from about 533 up it stays at 330. Later
    // sizes are the designer's.
    ImGui::SetNextWindowSize(ImVec2(std::min(330.0f, display.x * 0.62f), std::min(330.0f, display.y * 0.36f)),
                             ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowBgAlpha(0.85f);
    // Begin returns false for a collapsed window, yet ImGui still wants the matching End; each
    // early return below pairs them too.
    if (!ImGui::Begin("Inspector")) {
        ImGui::End();
        return;
    }
    GameObject* o = picked.Get();
    if (!o) {
        ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
        // An empty handle means nothing was picked; a non-empty one that resolves to null outlived
        // its object.
        ImGui::TextWrapped(picked.IsEmpty() ? "Ctrl + click an object in the view, or click one in the hierarchy."
                                            : "The picked object is gone.");
        ImGui::PopStyleColor();
        ImGui::End();
        return;
    }
    ImGui::Text("%s", o->name().c_str());
    ImGui::TextDisabled("tag %s, layer %d%s", o->tag().c_str(), o->layer(),
                        o->activeInHierarchy() ? "" : o->activeSelf() ? ", inactive parent" : ", inactive");
    const Transform& t = o->transform();
    if (ImGui::CollapsingHeader("Transform", ImGuiTreeNodeFlags_DefaultOpen) && BeginRows("transform")) {
        // The first three rows are relative to the parent; for a root without one, position and
        // world position agree.
        Row("position", Vec(t.localPosition()));
        Row("rotation", Vec(t.localEulerAngles()));
        Row("scale", Vec(t.localScale()));
        Row("world position", Vec(t.position()));
        ImGui::EndTable();
    }
    int index = 0;
    for (const auto& c : o->components()) {
        // Two components of one type have the same title, and the index keeps their ImGui ids, and
        // so their folded state, apart.
        ImGui::PushID(index++);
        const std::string title = std::string(c->TypeName()) + (c->enabled ? "" : " (off)");
        if (ImGui::CollapsingHeader(title.c_str(), ImGuiTreeNodeFlags_DefaultOpen)) {
            // The settings are read only while the header is unfolded, so folded components cost
            // no reflection.
            const std::vector<SettingsLister::Row> rows = SettingsLister::List(*c);
            if (rows.empty()) ImGui::TextDisabled("no settings");
            else if (BeginRows("settings")) {
                for (const auto& r : rows) Row(r.name.c_str(), r.value);
                ImGui::EndTable();
            }
        }
        ImGui::PopID();
    }
    ImGui::End();
}

}  // namespace yf
