#include "platform/input/InputSystem.h"

namespace yf {

void InputSystem::Process() { (void)engine_; }

}  // namespace yf
