/*
 * Declares the path components' registration; the forward declaration spares includers the
 * registry's header.
 */
#pragma once

namespace yf {

class ComponentRegistry;

void RegisterPathComponents(ComponentRegistry& registry);

}  // namespace yf
