/*
 * One call that adds the level components to a registry.
 */
#pragma once

namespace yf {

class ComponentRegistry;

void RegisterLevelComponents(ComponentRegistry& registry);

}  // namespace yf
