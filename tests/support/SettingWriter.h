/*
 * Sets a single named setting on a component through the component's own Reflect. SetSetting hands
 * Reflect a writer, Reflect offers each setting to the Field overload of its type, and the one
 * whose type and name both match receives the value.
 */
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <utility>

#include "platform/scene/Component.h"
#include "platform/scene/Reflector.h"

namespace yf::test {

// Writes one setting of a component by its content name, as the content loader would; private
// settings (a controller's level list, a spawner's times) are filled this way in code-built scenes.
template <class V>
class SettingWriter final : public SettingsVisitor {
public:
    SettingWriter(std::string name, V value) : name_(std::move(name)), value_(std::move(value)) {}
    bool written = false;

    void Field(const char* n, float& v, bool) override { Take(n, v); }
    void Field(const char* n, int& v, bool) override { Take(n, v); }
    void Field(const char* n, bool& v, bool) override { Take(n, v); }
    void Field(const char* n, std::string& v, bool) override { Take(n, v); }
    void Field(const char* n, Vector2& v, bool) override { Take(n, v); }
    void Field(const char* n, Vector3& v, bool) override { Take(n, v); }
    void Field(const char* n, Quaternion& v, bool) override { Take(n, v); }
    void Field(const char* n, Color& v, bool) override { Take(n, v); }
    void Field(const char* n, std::vector<float>& v, bool) override { Take(n, v); }
    void Field(const char* n, std::vector<Vector3>& v, bool) override { Take(n, v); }
    void Field(const char* n, std::vector<std::string>& v, bool) override { Take(n, v); }
    void Field(const char* n, ObjectHandle& v, bool) override { Take(n, v); }
    void Field(const char* n, std::vector<ObjectHandle>& v, bool) override { Take(n, v); }
    void Field(const char* n, TemplateRef& v, bool) override { Take(n, v); }
    void Field(const char* n, std::vector<TemplateRef>& v, bool) override { Take(n, v); }
    // Does not call the function it is given, so settings nested in a struct are not reached.
    void Struct(const char*, const std::function<void(Reflector&)>&, bool) override {}
    using Reflector::Field;

private:
    template <class F>
    void Take(const char* n, F& field) {
        // The type test has to be made at compile time, because the assignment would not compile
        // for unrelated types. V is deduced from the argument: passing 2 makes it int, so a float
        // setting of that name is skipped and `written` stays false; pass 2.0f.
        if constexpr (std::is_same_v<F, V>) {
            if (name_ == n) {
                field = value_;
                written = true;
            }
        }
    }
    std::string name_;
    V value_;
};

template <class V>
void SetSetting(Component& c, const std::string& name, V value) {
    SettingWriter<V> writer(name, std::move(value));
    c.Reflect(writer);
    // The assertion returns only from this function. The caller's test is marked failed but runs
    // on with the setting unchanged.
    ASSERT_TRUE(writer.written) << c.TypeName() << " has no setting " << name;
}

}  // namespace yf::test
