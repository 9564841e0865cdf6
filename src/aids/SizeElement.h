#pragma once

#include "platform/math/Vector2.h"
#include "platform/scene/Component.h"

namespace yf {

// Marks an object with a two-dimensional size for the placement grid.
class SizeElement : public Component {
    YF_COMPONENT(SizeElement)
public:
    void Reflect(Reflector& r) override;
    Vector2 size;
};

}  // namespace yf
