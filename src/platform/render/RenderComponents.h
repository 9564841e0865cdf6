/*
 * Declares the call that registers the rendering components and the animator.
 */
#pragma once

namespace yf {

class ComponentRegistry;

void RegisterRenderComponents(ComponentRegistry& registry);

}  // namespace yf
