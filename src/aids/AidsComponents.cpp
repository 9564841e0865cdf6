/*
 * Registers the three aid components, the grid manager, the size marker and the timed destroyer,
 * with the registry passed in.
 */
#include "aids/AidsComponents.h"

#include "aids/GridManager.h"
#include "aids/ParticleLifeTime.h"
#include "aids/SizeElement.h"
#include "platform/engine/ComponentRegistry.h"

namespace yf {

void RegisterAidsComponents(ComponentRegistry& registry) {
    registry.Register<GridManager>();
    registry.Register<SizeElement>();
    registry.Register<ParticleLifeTime>();
}

}  // namespace yf
