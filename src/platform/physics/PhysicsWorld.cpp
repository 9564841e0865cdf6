#include "platform/physics/PhysicsWorld.h"

namespace yf {

void PhysicsWorld::Step(float) { (void)engine_; }

}  // namespace yf
