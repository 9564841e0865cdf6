#pragma once

#include "platform/scene/Component.h"

namespace yf {

// On the level's end trigger: an enemy arriving there loses the level.
class LevelEndController : public Component {
    YF_COMPONENT(LevelEndController)
public:
    void OnTriggerEnter(GameObject& other) override;
};

}  // namespace yf
