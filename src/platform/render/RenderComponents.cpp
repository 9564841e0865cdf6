#include "platform/render/RenderComponents.h"

#include "platform/ComponentRegistry.h"

namespace yf {

void RegisterRenderComponents(ComponentRegistry& registry) { (void)registry; }

}  // namespace yf
