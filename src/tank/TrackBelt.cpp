#include "tank/TrackBelt.h"

#include <algorithm>
#include <string_view>

#include "platform/scene/Scene.h"
#include "platform/input/InputSystem.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Reflector.h"
#include "tank/TrackSpeed.h"

namespace yf {

namespace {
// The object itself, then its active descendants depth first in sibling order.
void CollectActive(GameObject& o, std::vector<GameObject*>& out) {
    out.push_back(&o);
    for (size_t i = 0; i < o.transform().childCount(); ++i) {
        GameObject& child = o.transform().GetChild(i).gameObject();
        if (child.activeSelf()) CollectActive(child, out);
    }
}

bool IsSegment(const std::string& name, std::string_view side) {
    return name.find(side) != std::string::npos && name.find("Shadow") == std::string::npos;
}

Belt MakeBelt(GameObject& segment, GameObject& next) {
    return Belt(segment.handle(), segment.transform().localPosition(), segment.transform().localRotation(),
                next.transform().localPosition(), next.transform().localRotation());
}
}  // namespace

void TrackBelt::Reflect(Reflector& r) { r.Field("speed", speed); }

void TrackBelt::Start() {
    lastPos = curretPos = transform().position();

    std::vector<GameObject*> all;
    CollectActive(gameObject(), all);
    std::vector<GameObject*> left, right;
    for (GameObject* o : all) {
        if (IsSegment(o->name(), "_L_")) left.push_back(o);
        if (IsSegment(o->name(), "_R_")) right.push_back(o);
    }

    std::vector<Belt>& lefts = leftTrackBelts.belts_;
    std::vector<Belt>& rights = rightTrackBelts.belts_;
    lefts.clear();
    rights.clear();
    // The left side sets the number of pairs; content gives both sides the same count.
    for (size_t i = 0; i < left.size(); ++i) {
        lefts.push_back(MakeBelt(*left[i], *left[(i + 1) % left.size()]));
        if (i < right.size()) rights.push_back(MakeBelt(*right[i], *right[(i + 1) % right.size()]));
    }
    leftLanes_.Build(lefts);
    rightLanes_.Build(rights);
    leftInStep_ = rightInStep_ = false;
}

inline bool TrackBelt::KnownToStand(const BeltList& list, bool inStep, float speed, float deltaTime) {
    const std::vector<Belt>& side = list.belts_;
    if (side.empty()) return true;
    if (!inStep || list.handedOut_) return false;
    const Belt& first = side.front();
    return first.posed && Belt::SameBits(Belt::Stepped(first.value, speed, deltaTime), first.value);
}

void TrackBelt::Update() {
    const InputSystem& input = scene().input();
    const float dt = scene().time().deltaTime;
    if (input.GetKey(Key::R)) MoveSide(rightTrackBelts, rightInStep_, speed, dt);
    if (input.GetKey(Key::L)) MoveSide(leftTrackBelts, leftInStep_, speed, dt);
    CalculateTankSpeed();
    const float step = speed * tankSpeed;
    if (!KnownToStand(leftTrackBelts, leftInStep_, step, dt)) MoveSide(leftTrackBelts, leftInStep_, step, dt);
    if (!KnownToStand(rightTrackBelts, rightInStep_, step, dt)) MoveSide(rightTrackBelts, rightInStep_, step, dt);
}

void TrackBelt::MoveSide(BeltList& list, bool& inStep, float speed, float deltaTime) {
    std::vector<Belt>& side = list.belts_;
    if (side.empty()) return;
    // The belts of a side start at 0 and take the same steps, so they stay in step: the first
    // one's step, its clamps and whether it stays put serve every belt with its value and posed
    // flag, and any other belt (one set by hand, or whose segment is gone) moves on its own.
    Belt* const first = side.data();
    const float from = first->value;
    inStep = false;
    if (!(first->posed && Belt::SameBits(Belt::Stepped(from, speed, deltaTime), from))) {
        // The usual case, a moving side, is posed four belts at a time.
        BeltLanes& lanes = &side == &leftTrackBelts.belts_ ? leftLanes_ : rightLanes_;
        lanes.Move(side, speed, deltaTime, scene().orderVersion(), !list.handedOut_);
        return;
    }
    // A standing tank's side: when every belt is posed and in step with the first, which stays
    // put, none moves.
    const Belt* b = first;
    const Belt* const end = b + side.size();
    while (++b != end && b->posed && Belt::SameBits(b->value, from)) {
    }
    inStep = b == end;
    if (inStep) return;
    // The belts in step stay put; the others move on their own.
    for (Belt& belt : side)
        if (!(Belt::SameBits(belt.value, from) && belt.posed)) belt.Move(speed, deltaTime);
}

}  // namespace yf
