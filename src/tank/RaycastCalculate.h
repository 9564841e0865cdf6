#pragma once

#include <array>
#include <vector>

#include "platform/math/Vector3.h"
#include "platform/physics/RayCache.h"
#include "platform/physics/RayGroupCache.h"
#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"

namespace yf {

class TankController;

// The tank's distance sensor: three rays forward and three backward every frame, keeping the
// nearest distance and the object met in each direction. A sensor whose values nothing can read
// any more (its tank has gone onto the road) stops measuring.
class RaycastCalculate : public Component {
    YF_COMPONENT(RaycastCalculate)
public:
    // Marks a ray that met nothing; not a cap.
    static constexpr float kMissDistance = 100.0f;
    static constexpr size_t kRaysPerDirection = 3;

    void Reflect(Reflector& r) override;
    void Start() override;
    void Update() override;
    void OnDrawGizmos(Gizmos& gizmos) override;

    void CalculateRaycast();
    // Whether anything may still read what the sensor measures.
    bool MayBeRead() const;

    std::vector<ObjectHandle> forwardRaycastTransforms;
    std::vector<ObjectHandle> backwardRaycastTransforms;
    std::vector<float> forwardDistance;
    std::vector<float> backwardDistance;
    float closestForwardDistance = 0;
    float closestBackwardDistance = 0;
    ObjectHandle forwardTank;
    ObjectHandle backwardTank;

    // A sensor point's ray as last read from its pose, kept while the point's pose version stays:
    // a point read and not gone stale since has the same world pose to the bit.
    struct PointRay {
        ObjectHandle point;
        uint32_t poseVersion = 0;
        Vector3 origin, direction;
    };

    // What the last measure cast: ray k (point k % 3 of side k / 3) had a point when bit k of
    // `present` is set, and went to the group at place[k]; `kept` when every such point was in one
    // world and the group kept their answers, so the same points with the same poses give the
    // group's rays again. And what the last measure laid out from the group's answers, as the
    // group's count of them (`answers`) stood then: each ray's distance, and the object each side
    // met last, if any of its rays met one.
    struct Standing {
        bool kept = false;
        uint8_t present = 0;
        int8_t place[2 * kRaysPerDirection] = {};
        uint64_t answers = 0;
        float distance[2 * kRaysPerDirection] = {};
        bool sideMet[2] = {};
        ObjectHandle met[2];
    };

private:
    // The tank's controller, found when the sensor starts; none keeps the sensor measuring. On the
    // sensor's own object, so it lives as long as the sensor: an object loses no component.
    const TankController* controller_ = nullptr;
    std::array<RayCache, kRaysPerDirection> forwardCaches_;
    std::array<RayCache, kRaysPerDirection> backwardCaches_;
    std::array<PointRay, kRaysPerDirection> forwardRays_;
    std::array<PointRay, kRaysPerDirection> backwardRays_;
    RayGroupCache group_;
    Standing standing_;
};

}  // namespace yf
