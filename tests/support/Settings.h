/*
 * Collects any number of settings in a map and writes them to a component in one pass of its
 * Reflect. Set and Append fill the map and can be chained; WriteTo then lets a Writer look up each
 * setting the component offers, and afterwards reports the names that no setting claimed. The
 * collected values are only read during writing, so one Settings can fill several components.
 */
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/Reflector.h"

namespace yf::test {

// A component's settings by content name with typed values, written as the content loader would;
// private settings (a controller's level list, a spawner's times) are filled this way in
// code-built scenes:
//   Settings().Set("walkSpeed", 1.5f).Set("bulletTemplate", bullet).WriteTo(soldier);
// A name the component does not have, or a value of another type than its setting, fails the test.
class Settings {
public:
    using Value = std::variant<float, int, bool, std::string, Vector2, Vector3, Quaternion, Color, std::vector<float>,
                               std::vector<Vector3>, std::vector<std::string>, ObjectHandle, std::vector<ObjectHandle>,
                               TemplateRef, std::vector<TemplateRef>, ComponentHandle, std::vector<ComponentHandle>>;

    template <class V>
    Settings& Set(const std::string& name, V value) {
        // A second Set of the same name replaces the first value, even with one of another type.
        // The type stored is that of the argument: 2 is kept as an int and will not match a float
        // setting.
        values_[name] = Value(std::move(value));
        return *this;
    }
    template <class T>
    Settings& Set(const std::string& name, Ref<T> value) {
        // Ref<T> is not among the variant's types, so its untyped handle is stored, the form in
        // which ComponentField offers such a setting.
        return Set(name, value.raw);
    }
    template <class T>
    Settings& Set(const std::string& name, const std::vector<Ref<T>>& value) {
        std::vector<ComponentHandle> raw;
        for (const Ref<T>& r : value) raw.push_back(r.raw);
        return Set(name, std::move(raw));
    }
    // One more element of a list setting.
    template <class E>
    Settings& Append(const std::string& name, E element) {
        // A missing name starts as an empty list, while a list given earlier through Set is
        // extended. If the name holds anything but a vector of E, std::get throws
        // std::bad_variant_access.
        auto it = values_.find(name);
        if (it == values_.end()) it = values_.emplace(name, Value(std::vector<E>{})).first;
        std::get<std::vector<E>>(it->second).push_back(std::move(element));
        return *this;
    }

    void WriteTo(Component& c) const {
        Writer w(values_, std::string(c.TypeName()));
        c.Reflect(w);
        // Runs after Reflect, when `taken` is complete. ADD_FAILURE does not stop the test, so
        // every unknown name is reported, not just the first.
        for (const auto& [name, value] : values_)
            if (!w.taken.count(name)) ADD_FAILURE() << c.TypeName() << " has no setting " << name;
    }

private:
    class Writer final : public SettingsVisitor {
    public:
        Writer(const std::map<std::string, Value>& values, std::string owner) : values_(values), owner_(owner) {}
        std::map<std::string, bool> taken;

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
        // The type info is not looked at: a single component setting matches any ComponentHandle,
        // whatever component it points to.
        void ComponentField(const char* n, ComponentHandle& v, const ComponentTypeInfo&, bool) override { Take(n, v); }
        void ComponentListField(const char* n, std::vector<ComponentHandle>& v, const ComponentTypeInfo&,
                                bool) override {
            Take(n, v);
        }
        using Reflector::Field;

    private:
        template <class F>
        void Take(const char* n, F& field) {
            auto it = values_.find(n);
            // A setting without a given value keeps the one it has.
            if (it == values_.end()) return;
            // Marked before the type is checked, so a value of the wrong type is reported once,
            // here, and not again by WriteTo as an unknown name.
            taken[n] = true;
            if (const F* v = std::get_if<F>(&it->second))
                field = *v;
            else
                ADD_FAILURE() << owner_ << "." << n << " is a setting of another type than the value given";
        }
        // Refers to the map of the Settings being written; the Writer lives only inside WriteTo,
        // so the map outlasts it.
        const std::map<std::string, Value>& values_;
        std::string owner_;
    };

    std::map<std::string, Value> values_;
};

}  // namespace yf::test
