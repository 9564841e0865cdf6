/*
 * Declares the tank's registration call, needing only a forward-declared registry.
 */
#pragma once

namespace yf {

class ComponentRegistry;

void RegisterTankComponents(ComponentRegistry& registry);

}  // namespace yf
