#include "platform/path/PathComponents.h"

#include "platform/ComponentRegistry.h"

namespace yf {

void RegisterPathComponents(ComponentRegistry& registry) { (void)registry; }

}  // namespace yf
