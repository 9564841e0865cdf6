/*
 * Turns the editor's debug view into lines and boxes in a LineBatch: the gizmos components draw,
 * the shapes of enabled colliders, and an outline around the picked object. Draw is the entry
 * point and tests the switches; colliders are gathered by walking the scene's active objects,
 * while the outline walks down from the picked object through its children. Nothing is rendered
 * here, only added to the batch.
 */
#include "platform/window/editor/EditorDrawing.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/math/Matrix4.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/Gizmos.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/window/LineBatch.h"
#include "platform/window/editor/RendererBounds.h"

namespace yf {

namespace {

float MaxAxis(Vector3 v) { return std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}); }

Matrix4 WorldPose(const Transform& t) { return Matrix4::TRS(t.position(), t.rotation(), t.lossyScale()); }

// Draws the capsule as two wire spheres joined by four lines. The scale along its axis stretches
// the height, and the larger of the other two widens the radius: for a y capsule scaled (1, 2, 3),
// the height doubles and the radius triples.
void DrawCapsule(const CapsuleCollider& capsule, const Transform& t, Color color, bool onTop, LineBatch& batch) {
    const Vector3 scale = t.lossyScale();
    // Clamped so that an out-of-range direction still gives one of the three axes.
    const int axis = std::clamp(capsule.direction, 0, 2);
    const float along = axis == 0 ? scale.x : axis == 1 ? scale.y : scale.z;
    const float across = axis == 0 ? std::max(scale.y, scale.z) : axis == 1 ? std::max(scale.x, scale.z)
                                                                           : std::max(scale.x, scale.y);
    const float radius = capsule.radius * std::fabs(across);
    // Distance from the centre to each cap's centre: height 2 and radius 0.5 at scale 1 give 0.5.
    // A capsule no taller than its diameter stops at 0 and becomes a sphere.
    const float half = std::max(capsule.height * std::fabs(along) * 0.5f - radius, 0.0f);
    Vector3 localAxis = axis == 0 ? Vector3::right() : axis == 1 ? Vector3::up() : Vector3::forward();
    const Vector3 dir = t.rotation() * localAxis;
    const Vector3 centre = t.TransformPoint(capsule.center);
    const Vector3 a = centre + dir * half, b = centre - dir * half;
    batch.AddWireSphere(a, radius, color, onTop);
    batch.AddWireSphere(b, radius, color, onTop);
    // Four lines along the sides join the caps.
    Vector3 side = std::fabs(Vector3::Dot(dir, Vector3::up())) > 0.9f ? Vector3::right() : Vector3::up();
    // A cross product of parallel vectors is zero and has no direction, so the reference axis
    // above switches from up to right once dir is within about 26 degrees of vertical.
    Vector3 u = Vector3::Cross(dir, side).normalized() * radius;
    Vector3 v = Vector3::Cross(dir, u).normalized() * radius;
    for (Vector3 o : {u, u * -1.0f, v, v * -1.0f}) batch.AddLine(a + o, b + o, color, onTop);
}

}  // namespace

// The picked object is outlined whatever the switches say, even when it is inactive; a handle that
// yields null draws nothing.
void EditorDrawing::Draw(Engine& engine, ObjectHandle picked, LineBatch& batch) const {
    if (componentDrawing) {
        engine.DrawGizmos();
        const Gizmos& g = engine.gizmos();
        // On top: a path or a sensor ray under the road or inside a hull must still show.
        for (const Gizmos::Line& l : g.lines()) batch.AddLine(l.from, l.to, l.color, true);
        for (const Gizmos::Box& b : g.boxes()) {
            Color c = b.color;
            // Caps the opacity so that a solid gizmo box does not hide what is behind it; fainter
            // colours stay as they are.
            c.a = std::min(c.a, kBoxAlpha);
            batch.AddSolidBox(Matrix4::TRS(b.center, Quaternion::identity(), b.size), c);
        }
    }
    if (colliders || triggers)
        engine.scene().ForEachObject([&](GameObject& o) {
            if (o.activeInHierarchy()) DrawColliders(o, batch);
        });
    if (const GameObject* p = picked.Get()) DrawOutline(*p, batch);
}

void EditorDrawing::DrawColliders(const GameObject& object, LineBatch& batch) const {
    for (const auto& c : object.components()) {
        const auto* collider = dynamic_cast<const Collider*>(c.get());
        if (!collider || !collider->enabled()) continue;
        // Triggers and solid colliders have separate switches, so each collider is tested against
        // the one for its kind.
        if (collider->isTrigger ? !triggers : !colliders) continue;
        const Color color = collider->isTrigger ? kTriggerColor : kColliderColor;
        const Transform& t = object.transform();
        if (const auto* box = dynamic_cast<const BoxCollider*>(collider)) {
            const Matrix4 pose = WorldPose(t);
            batch.AddWireBox(pose, box->center, box->size, color);
            if (collider->isTrigger) {
                Color fill = color;
                fill.a = kTriggerFillAlpha;
                // The box's own centre and size apply first and the object's pose after, so the
                // fill matches the wire box above under rotation and scale.
                batch.AddSolidBox(pose * Matrix4::TRS(box->center, Quaternion::identity(), box->size), fill);
            }
        } else if (const auto* sphere = dynamic_cast<const SphereCollider*>(collider)) {
            // A sphere stays round under uneven scale by taking the largest axis: radius 0.5 at
            // scale (1, 2, 3) is drawn as 1.5.
            batch.AddWireSphere(t.TransformPoint(sphere->center), sphere->radius * MaxAxis(t.lossyScale()), color);
        } else if (const auto* capsule = dynamic_cast<const CapsuleCollider*>(collider)) {
            DrawCapsule(*capsule, t, color, false, batch);
        }
    }
}

// Adds a box for each MeshRenderer on the object, then recurses, so picking a parent also outlines
// the parts beneath it. A child that is switched off is skipped with its whole subtree, which is
// why testing activeSelf at each level is enough.
void EditorDrawing::DrawOutline(const GameObject& object, LineBatch& batch) {
    for (const auto& c : object.components())
        if (const auto* r = dynamic_cast<const MeshRenderer*>(c.get())) {
            // The bounds are in the object's local space; WorldPose then places, turns and scales
            // the box.
            const RendererBounds b = RendererBounds::Of(*r);
            batch.AddWireBox(WorldPose(object.transform()), b.center, b.size, kPickedColor, true);
        }
    const Transform& t = object.transform();
    for (size_t i = 0; i < t.childCount(); ++i) {
        const GameObject& child = t.GetChild(i).gameObject();
        if (child.activeSelf()) DrawOutline(child, batch);
    }
}

}  // namespace yf
