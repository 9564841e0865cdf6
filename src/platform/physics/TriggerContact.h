#pragma once

#include "platform/scene/Handle.h"

namespace yf {

// A trigger contact that began in a physics step, as handles so that the engine can skip sides
// whose objects went before it delivers the contact. `a` holds the earlier registered collider.
// A side's body object is set only when the collider's body sits on another object.
struct TriggerContact {
    ObjectHandle a, aBody, b, bBody;
};

}  // namespace yf
