/*
 * Passes the engine's component classes to the registry as template arguments, grouped by
 * subsystem. No name string or instance is given here, and the function keeps no state of its own:
 * the registry passed in is all it changes.
 */
#include "platform/engine/EngineTypes.h"

#include "platform/anim/Animator.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/input/Camera.h"
#include "platform/path/Path.h"
#include "platform/path/PathFollower.h"
#include "platform/path/PathProjector.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/PathRibbon.h"

namespace yf {

// A new engine component that content should name needs its header included above and its own line
// in the matching group.
void RegisterEngineTypes(ComponentRegistry& registry) {
    // path
    registry.Register<Path>();
    registry.Register<PathFollower>();
    registry.Register<PathProjector>();
    // physics
    registry.Register<BoxCollider>();
    registry.Register<SphereCollider>();
    registry.Register<CapsuleCollider>();
    registry.Register<Rigidbody>();
    // input
    registry.Register<Camera>();
    // render
    registry.Register<MeshRenderer>();
    registry.Register<ParticleSystem>();
    registry.Register<PathRibbon>();
    // anim
    registry.Register<Animator>();
}

}  // namespace yf
