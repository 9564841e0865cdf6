#pragma once

namespace yf {

class Engine;

// The scene's physics world. A fresh one is made for every scene load.
class PhysicsWorld {
public:
    explicit PhysicsWorld(Engine& engine) : engine_(&engine) {}
    // Frame phase 2: push kinematic poses, step, pull dynamic poses, deliver trigger contacts.
    void Step(float dt);

private:
    Engine* engine_;
};

}  // namespace yf
