/*
 * Declares the aids' registration step; the registry is only passed by reference.
 */
#pragma once

namespace yf {

class ComponentRegistry;

void RegisterAidsComponents(ComponentRegistry& registry);

}  // namespace yf
