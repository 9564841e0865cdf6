/*
 * Declares the core group's registration step; a forward declaration of the registry suffices.
 */
#pragma once

namespace yf {

class ComponentRegistry;

void RegisterCoreComponents(ComponentRegistry& registry);

}  // namespace yf
