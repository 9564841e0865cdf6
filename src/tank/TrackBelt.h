#pragma once

#include <vector>

#include "platform/math/Vector3.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "tank/Belt.h"
#include "tank/BeltLanes.h"
#include "tank/BeltList.h"
#include "tank/TrackSpeed.h"

namespace yf {

// Runs the left and right track segments by how far the tank moves; R and L run a side by hand.
class TrackBelt : public Component {
    YF_COMPONENT(TrackBelt)
public:
    void Reflect(Reflector& r) override;
    void Start() override;
    void Update() override;
    // Inline: every tank takes it every frame, standing or not.
    void CalculateTankSpeed() {
        curretPos = transform().position();
        tankSpeed = TrackStep(curretPos, lastPos);
    }

    BeltList leftTrackBelts;
    BeltList rightTrackBelts;
    float tankSpeed = 0;
    Vector3 lastPos;
    Vector3 curretPos;

private:
    // Moves every belt of a side, in order, as moving each one would. `inStep` is the side's
    // flag below.
    [[gnu::noinline]] void MoveSide(BeltList& side, bool& inStep, float speed, float deltaTime);
    // The short way of MoveSide for a standing side known to be in step: true when MoveSide would
    // change nothing, told by the first belt (false when it cannot tell).
    static bool KnownToStand(const BeltList& side, bool inStep, float speed, float deltaTime);

    float speed = 0;
    // A side's lanes are its own (leftLanes_ for leftTrackBelts, rightLanes_ for the other).
    BeltLanes leftLanes_, rightLanes_;
    // Every belt of the side was posed and at the first one's value when last looked at, and the
    // side has not moved since. Only MoveSide moves a side whose list is not handed out, so while
    // this holds, a first belt that stays put says the whole side stands.
    bool leftInStep_ = false, rightInStep_ = false;
};

}  // namespace yf
