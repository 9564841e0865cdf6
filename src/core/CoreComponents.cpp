#include "core/CoreComponents.h"

#include "platform/ComponentRegistry.h"

namespace yf {

void RegisterCoreComponents(ComponentRegistry& registry) { (void)registry; }

}  // namespace yf
