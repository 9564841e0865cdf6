#include "core/GameComponents.h"

#include "platform/ComponentRegistry.h"

namespace yf {

void RegisterGameComponents(ComponentRegistry& registry) {
    (void)registry;
}

}  // namespace yf
