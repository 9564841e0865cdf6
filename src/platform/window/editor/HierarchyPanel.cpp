/*
 * Walks the scene from its roots and emits one tree node per object, skipping those being
 * destroyed together with their subtrees. The picked handle is resolved once per draw and passed
 * down the recursion for highlighting and revealing, while clicks write to the caller's handle. A
 * new pick is therefore highlighted from the next draw on.
 */
#include "platform/window/editor/HierarchyPanel.h"

#include <imgui.h>

#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

namespace yf {

namespace {
// Starts at b's parent, so an object is not its own ancestor; a null b has none.
bool IsAncestorOf(const GameObject& a, const GameObject* b) {
    for (const Transform* t = b ? b->transform().parent() : nullptr; t; t = t->parent())
        if (&t->gameObject() == &a) return true;
    return false;
}
}  // namespace

void HierarchyPanel::Draw(const Scene& scene, ObjectHandle& picked) {
    ImGui::SetNextWindowPos(ImVec2(8, 8), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(230, 300), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowBgAlpha(0.85f);
    if (ImGui::Begin("Hierarchy")) {
        ImGui::TextDisabled("%zu objects", scene.objectCount());
        const GameObject* pickedObject = picked.Get();
        for (GameObject* root : scene.roots())
            if (!root->isDestroying()) DrawObject(*root, picked, pickedObject);
    }
    ImGui::End();
    // A reveal lasts one draw. Left on, it would force the branches open and pull the scroll back
    // every frame.
    reveal_ = false;
}

void HierarchyPanel::DrawObject(GameObject& object, ObjectHandle& picked, const GameObject* pickedObject) {
    const Transform& t = object.transform();
    ImGuiTreeNodeFlags flags = ImGuiTreeNodeFlags_OpenOnArrow | ImGuiTreeNodeFlags_SpanAvailWidth;
    // A leaf pushes nothing on ImGui's tree stack, so the early return below must skip TreePop for
    // it.
    if (t.childCount() == 0) flags |= ImGuiTreeNodeFlags_Leaf | ImGuiTreeNodeFlags_NoTreePushOnOpen;
    if (&object == pickedObject) flags |= ImGuiTreeNodeFlags_Selected;
    // Applies to the next item, so it has to come before TreeNodeEx.
    if (reveal_ && IsAncestorOf(object, pickedObject)) ImGui::SetNextItemOpen(true);
    const bool active = object.activeInHierarchy();
    if (!active) ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
    const ObjectHandle h = object.handle();
    // Serials are never reused, so they name a tree node for the whole run.
    const void* id = reinterpret_cast<const void*>(static_cast<uintptr_t>(h.serial));
    const bool open = ImGui::TreeNodeEx(id, flags, "%s", object.name().c_str());
    if (!active) ImGui::PopStyleColor();
    // A click on the arrow folds or unfolds the branch without changing the pick.
    if (ImGui::IsItemClicked() && !ImGui::IsItemToggledOpen()) picked = h;
    if (reveal_ && &object == pickedObject) ImGui::SetScrollHereY(0.3f);
    if (!open || (flags & ImGuiTreeNodeFlags_NoTreePushOnOpen)) return;
    for (size_t i = 0; i < t.childCount(); ++i) {
        GameObject& child = t.GetChild(i).gameObject();
        if (!child.isDestroying()) DrawObject(child, picked, pickedObject);
    }
    ImGui::TreePop();
}

}  // namespace yf
