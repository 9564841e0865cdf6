#pragma once

namespace yf {

class ComponentRegistry;

// Registers every component type of the engine that content may name. The program calls it,
// with the game's list, before it loads content.
void RegisterEngineTypes(ComponentRegistry& registry);

}  // namespace yf
