#include "road/RoadComponents.h"

#include "platform/ComponentRegistry.h"

namespace yf {

void RegisterRoadComponents(ComponentRegistry& registry) { (void)registry; }

}  // namespace yf
