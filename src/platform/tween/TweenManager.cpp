#include "platform/tween/TweenManager.h"

namespace yf {

void TweenManager::Update(float) {}
void TweenManager::KillAll() {}
size_t TweenManager::activeCount() const { return 0; }

}  // namespace yf
