#pragma once

namespace yf {

class ComponentRegistry;

// Registers every component type of the game (and of the engine) that content may name.
void RegisterGameComponents(ComponentRegistry& registry);

}  // namespace yf
