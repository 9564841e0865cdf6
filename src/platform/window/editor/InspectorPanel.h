#pragma once

#include "platform/scene/Handle.h"

namespace yf {

// The picked object: name, tag, layer, activation, its transform, and every component with its
// settings as the content gives them, read through the components' reflection. Read-only.
class InspectorPanel {
public:
    void Draw(ObjectHandle picked);
};

}  // namespace yf
