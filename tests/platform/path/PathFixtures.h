/*
 * Shared ground for the path tests: a vector comparison by component, a builder that hangs a Path
 * on a new object, a long sample road, and a visitor that hands settings to a component. A test
 * fills the visitor's members and passes it to Reflect, which copies them into the fields whose
 * names match.
 */
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SceneTestContext.h"
#include "platform/path/Path.h"
#include "platform/scene/Reflector.h"

namespace yf::test {

inline void ExpectNear(Vector3 a, Vector3 b, float eps, const std::string& what = "") {
    EXPECT_NEAR(a.x, b.x, eps) << what;
    EXPECT_NEAR(a.y, b.y, eps) << what;
    EXPECT_NEAR(a.z, b.z, eps) << what;
}

inline Path& MakePath(SceneTestContext& ctx, std::vector<Vector3> points, GameObject* parent = nullptr) {
    Path& path = ctx.Make("Path", parent).AddComponent<Path>();
    path.SetPoints(std::move(points));
    return path;
}

// A 200-point road that meanders sideways and a little up and down, about 230 units long.
inline std::vector<Vector3> MeanderPoints(int count = 200) {
    std::vector<Vector3> p;
    for (int i = 0; i < count; ++i) {
        float t = static_cast<float>(i);
        // The two sideways waves add up to at most 8 units either way, while x runs from 0 to
        // 218.9 for 200 points.
        p.push_back({t * 1.1f, 0.6f * std::sin(t * 0.1f), 6.0f * std::sin(t * 0.2f) + 2.0f * std::sin(t * 0.53f)});
    }
    return p;
}

// Writes settings the way the content loader does: by name, before Awake.
class SettingsWriter : public SettingsVisitor {
public:
    ComponentHandle path;
    float percent = 0;
    std::vector<Vector3> points;

    // A field with another name keeps the value it came with, so a component's other defaults
    // survive.
    void Field(const char* name, float& v, bool) override {
        if (std::string(name) == "percent") v = percent;
    }
    void Field(const char* name, std::vector<Vector3>& v, bool) override {
        if (std::string(name) == "points") v = points;
    }
    void ComponentField(const char* name, ComponentHandle& v, const ComponentTypeInfo&, bool) override {
        if (std::string(name) == "path") v = path;
    }
    void Struct(const char*, const std::function<void(Reflector&)>&, bool) override {}
};

}  // namespace yf::test
