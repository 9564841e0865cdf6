/*
 * Declares the road's registration call; a forward declaration suffices for the reference.
 */
#pragma once

namespace yf {

class ComponentRegistry;

void RegisterRoadComponents(ComponentRegistry& registry);

}  // namespace yf
