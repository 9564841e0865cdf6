#pragma once

namespace yf {

class ComponentRegistry;

// Registers every component type of the game that content may name; the engine's own types come
// from RegisterEngineTypes. This folder sits above every game folder, so no game folder depends on
// the others just to be registered.
void RegisterGameTypes(ComponentRegistry& registry);

}  // namespace yf
