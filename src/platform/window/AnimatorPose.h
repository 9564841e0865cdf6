#pragma once

#include "platform/anim/Animator.h"
#include "platform/math/Matrix4.h"

namespace yf {

// How the window shows what an Animator plays, on primitives that have no skeleton: the object
// of the animator (with everything below it) is moved in its own space and its colours are scaled.
// The state's name picks the look (any case, a name containing the word counts):
//   walk, run:           a bob and a side-to-side sway, two steps per cycle
//   fire, shoot, attack: a recoil (lean back and a kick) at the start of each cycle, with a flash
//   death, dead, die:    falls on its back over the first 40 % of the clip and darkens
//   anything else:       a slow breathing rise (idle)
struct AnimatorPose {
    Matrix4 local;
    // Colours are multiplied by this (1 keeps them).
    float brightness = 1;

    static AnimatorPose For(const AnimatorStateInfo& state);
};

}  // namespace yf
