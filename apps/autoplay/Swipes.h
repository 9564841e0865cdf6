#pragma once

#include <optional>
#include <string>
#include <vector>

#include "sim/LevelView.h"
#include "platform/math/Vector2.h"
#include "platform/scene/Handle.h"

namespace yf {
class Engine;
}

namespace yf::app {

// A swipe the autoplayer can make: press on a parked tank and release a viewport delta away, the
// delta chosen so the tank's own swipe rule drives it forward or backward.
struct SwipeMove {
    ObjectHandle tank;
    std::string tankName;
    bool forward = true;
    Vector2 delta;

    std::string directionName() const { return forward ? "forward" : "backward"; }
    bool operator==(const SwipeMove& o) const { return tank == o.tank && forward == o.forward; }
};

// How far the pointer travels; any length drives the tank, this one reads well in a trace.
constexpr float kSwipeLength = 0.1f;

// The move that drives the tank that way, or nothing: a tank that faces off the world's axes
// always drives backward, so it has no forward move.
std::optional<SwipeMove> MoveFor(const TankView& tank, bool forward);

// Every move of every parked tank of the level, in the level's order, forward before backward.
std::vector<SwipeMove> CandidateMoves(const LevelView& level);

// Screen pixels of the press on the tank (the top of its box, where the main camera's ray meets
// it first) and of the release; nothing without a camera or a live tank.
struct SwipePoints {
    Vector2 press;
    Vector2 release;
};
std::optional<SwipePoints> PointsFor(Engine& engine, const SwipeMove& move);

// Watches the current level frame by frame and tells when a swipe may be made: the level plays,
// no tank is driving or entering the road, and no parked tank moved in the last frame (a bumped
// tank shakes for a moment, and a swipe decided on its shaken axis would go the wrong way). The
// autoplayer and its look-ahead copies run the same watch, so they act in the same frames.
class YardWatch {
public:
    void Update(const LevelView& level, bool playing);
    // Nothing moves in the yard.
    bool settled() const { return settled_; }
    // Settled, the level takes swipes, and a tank is parked.
    bool ready() const { return ready_; }

private:
    std::vector<TankView> last_;
    bool settled_ = false;
    bool ready_ = false;
};

}  // namespace yf::app
