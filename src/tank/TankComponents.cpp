/*
 * Registers the seven tank component types with the registry passed in, as one call. Each type's
 * header is included because the Register template is instantiated on the complete class, not on a
 * forward declaration.
 */
#include "tank/TankComponents.h"

#include "platform/engine/ComponentRegistry.h"
#include "tank/AccelerationCalculator.h"
#include "tank/RaycastCalculate.h"
#include "tank/TankBody.h"
#include "tank/TankController.h"
#include "tank/TankFightController.h"
#include "tank/TankTrackMovement.h"
#include "tank/TrackBelt.h"

namespace yf {

void RegisterTankComponents(ComponentRegistry& registry) {
    registry.Register<TankController>();
    registry.Register<TankFightController>();
    registry.Register<TankBody>();
    registry.Register<RaycastCalculate>();
    registry.Register<AccelerationCalculator>();
    registry.Register<TankTrackMovement>();
    registry.Register<TrackBelt>();
}

}  // namespace yf
