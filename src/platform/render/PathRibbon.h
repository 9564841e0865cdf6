#pragma once

#include <memory>

#include "platform/math/Color.h"
#include "platform/render/Mesh.h"
#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"

namespace yf {

class Path;
class MeshRenderer;

// A flat band of even width laid along a path, a little above it: what makes a road visible. It
// builds a mesh in its object's space and gives it to the MeshRenderer on its object (adding one
// when there is none). A renderer without materials gets one of `color`; one with materials
// keeps them.
class PathRibbon : public Component {
    YF_COMPONENT(PathRibbon)
public:
    // Settings. `path`: the path to follow; empty means the Path on this object.
    Ref<Path> path;
    float width = 3;
    // Raised this far along the world's up, so the band lies on the ground instead of in it.
    float height = 0.02f;
    Color color{0.45f, 0.45f, 0.5f, 1};
    // Spacing of the cross sections along the path; shorter follows tight bends better.
    float segmentLength = 0.5f;

    void Awake() override;
    void Reflect(Reflector& r) override;

    // Builds the mesh again from the path as it is now (after its points or this object moved).
    void Rebuild();
    const std::shared_ptr<const Mesh>& mesh() const { return mesh_; }

private:
    Path* ResolvePath() const;
    MeshRenderer& Renderer();

    std::shared_ptr<const Mesh> mesh_;
};

}  // namespace yf
