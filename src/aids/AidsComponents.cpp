#include "aids/AidsComponents.h"

#include "platform/ComponentRegistry.h"

namespace yf {

void RegisterAidsComponents(ComponentRegistry& registry) { (void)registry; }

}  // namespace yf
