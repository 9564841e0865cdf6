#pragma once

namespace yf {

class Engine;

// Pointer and keyboard state; frame phase 3 turns pointer changes into OnPointerDown/OnPointerUp.
class InputSystem {
public:
    explicit InputSystem(Engine& engine) : engine_(&engine) {}
    void Process();

private:
    Engine* engine_;
};

}  // namespace yf
