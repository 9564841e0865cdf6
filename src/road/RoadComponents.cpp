/*
 * Registers the road's three component types with the caller's registry; each header is included
 * because Register needs the type.
 */
#include "road/RoadComponents.h"

#include "platform/engine/ComponentRegistry.h"
#include "road/RoadController.h"
#include "road/Soldier.h"
#include "road/SoldierUnit.h"

namespace yf {

void RegisterRoadComponents(ComponentRegistry& registry) {
    registry.Register<RoadController>();
    registry.Register<SoldierUnit>();
    registry.Register<Soldier>();
}

}  // namespace yf
