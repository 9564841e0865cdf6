/*
 * Declares the one call that enters the physics components in a registry.
 */
#pragma once

namespace yf {

class ComponentRegistry;

void RegisterPhysicsComponents(ComponentRegistry& registry);

}  // namespace yf
