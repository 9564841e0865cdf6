/*
 * Registers the mesh renderer, particle system and path ribbon, and also the animator, which is
 * declared under anim, with the registry passed in.
 */
#include "platform/render/RenderComponents.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/anim/Animator.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/PathRibbon.h"

namespace yf {

void RegisterRenderComponents(ComponentRegistry& registry) {
    registry.Register<MeshRenderer>();
    registry.Register<ParticleSystem>();
    registry.Register<Animator>();
    registry.Register<PathRibbon>();
}

}  // namespace yf
