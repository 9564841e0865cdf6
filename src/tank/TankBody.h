#pragma once

#include "platform/scene/Component.h"

namespace yf {

// A marker the content may attach to a tank's body; it has no behaviour.
class TankBody : public Component {
    YF_COMPONENT(TankBody)
};

}  // namespace yf
