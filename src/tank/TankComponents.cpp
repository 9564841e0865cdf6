#include "tank/TankComponents.h"

#include "platform/ComponentRegistry.h"

namespace yf {

void RegisterTankComponents(ComponentRegistry& registry) { (void)registry; }

}  // namespace yf
