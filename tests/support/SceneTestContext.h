#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

namespace yf::test {

// A headless engine with a fixed frame duration, and helpers to build objects and advance time.
class SceneTestContext {
public:
    explicit SceneTestContext(float frameDuration = 1.0f / 240.0f) { engine.SetFrameDuration(frameDuration); }

    Scene& scene() { return engine.scene(); }
    GameObject& Make(const std::string& name, GameObject* parent = nullptr) {
        return engine.scene().CreateObject(name, parent);
    }
    // Runs whole frames until `seconds` of game time have passed.
    void Step(double seconds) {
        int frames = static_cast<int>(std::ceil(seconds / engine.deltaTime() - 1e-6));
        StepFrames(frames);
    }
    void StepFrames(int frames) {
        for (int i = 0; i < frames; ++i) engine.Step();
    }

    Engine engine;
};

// Positions through rotations carry float noise; a hundredth of a millimetre is the same place.
inline ::testing::AssertionResult Near(Vector3 actual, Vector3 expected, float tolerance = 1e-4f) {
    if ((actual - expected).magnitude() <= tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") is not ("
                                         << expected.x << ", " << expected.y << ", " << expected.z << ")";
}

// A spy that logs the hooks it receives into a shared list, as "name:Hook".
class RecordingComponent : public Component {
    YF_COMPONENT(RecordingComponent)
public:
    static std::vector<std::string>& log() {
        static std::vector<std::string> entries;
        return entries;
    }
    std::string label = "rec";
    void Awake() override { Log("Awake"); }
    void Start() override { Log("Start"); }
    void Update() override { Log("Update"); }
    void OnTriggerEnter(GameObject& other) override { Log("Trigger:" + other.name()); }
    void OnPointerDown() override { Log("PointerDown"); }
    void OnPointerUp() override { Log("PointerUp"); }
    void OnApplicationQuit() override { Log("Quit"); }
    void OnDestroy() override { Log("Destroy"); }

private:
    void Log(const std::string& what) { log().push_back(label + ":" + what); }
};

}  // namespace yf::test
