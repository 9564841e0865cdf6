/*
 * Registers the curve component and the two that refer to it, one to place its own object, one a
 * target.
 */
#include "platform/path/PathComponents.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/path/Path.h"
#include "platform/path/PathFollower.h"
#include "platform/path/PathProjector.h"

namespace yf {

void RegisterPathComponents(ComponentRegistry& registry) {
    registry.Register<Path>();
    registry.Register<PathFollower>();
    registry.Register<PathProjector>();
}

}  // namespace yf
