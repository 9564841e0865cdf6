#include "level/LevelComponents.h"

#include "platform/ComponentRegistry.h"

namespace yf {

void RegisterLevelComponents(ComponentRegistry& registry) { (void)registry; }

}  // namespace yf
