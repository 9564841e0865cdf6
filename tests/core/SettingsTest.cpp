/*
 * Checks that game components can be made by type name from a registry and that each one reflects
 * exactly the setting names that content uses. A visitor handed to Reflect gathers the names in
 * visiting order, and the test compares that list with a table of expected names. No scene is
 * built: the components come straight from the registry and are not attached to an object.
 */
#include <gtest/gtest.h>

#include <memory>

#include "CoreScene.h"
#include "game/GameTypes.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/scene/Reflector.h"

namespace yf::test {
namespace {

// Records the setting names a component reflects, with a '!' suffix for required ones.
class NameList : public SettingsVisitor {
public:
    std::vector<std::string> names;
    void Field(const char* n, float&, bool q) override { Add(n, q); }
    void Field(const char* n, int&, bool q) override { Add(n, q); }
    void Field(const char* n, bool&, bool q) override { Add(n, q); }
    void Field(const char* n, std::string&, bool q) override { Add(n, q); }
    void Field(const char* n, Vector2&, bool q) override { Add(n, q); }
    void Field(const char* n, Vector3&, bool q) override { Add(n, q); }
    void Field(const char* n, Quaternion&, bool q) override { Add(n, q); }
    void Field(const char* n, Color&, bool q) override { Add(n, q); }
    void Field(const char* n, std::vector<float>&, bool q) override { Add(n, q); }
    void Field(const char* n, std::vector<Vector3>&, bool q) override { Add(n, q); }
    void Field(const char* n, std::vector<std::string>&, bool q) override { Add(n, q); }
    void Field(const char* n, ObjectHandle&, bool q) override { Add(n, q); }
    void Field(const char* n, std::vector<ObjectHandle>&, bool q) override { Add(n, q); }
    void Field(const char* n, TemplateRef&, bool q) override { Add(n, q); }
    void Field(const char* n, std::vector<TemplateRef>&, bool q) override { Add(n, q); }
    void ComponentField(const char* n, ComponentHandle&, const ComponentTypeInfo&, bool q) override { Add(n, q); }
    void ComponentListField(const char* n, std::vector<ComponentHandle>&, const ComponentTypeInfo&,
                            bool q) override {
        Add(n, q);
    }
    // The callback is left uncalled, so only the name of the struct itself is recorded and none of
    // the names inside it. StructList below does the same for its items.
    void Struct(const char* n, const std::function<void(Reflector&)>&, bool q) override { Add(n, q); }
    void StructList(const char* n, const std::function<void(size_t)>&, const std::function<size_t()>&,
                    const std::function<void(size_t, Reflector&)>&, bool q) override {
        Add(n, q);
    }

private:
    // A required setting "action" is stored as "action!" and an optional "label" as plain "label",
    // so one string comparison checks both the name and the flag.
    void Add(const char* n, bool required) { names.push_back(std::string(n) + (required ? "!" : "")); }
};

// Content names components and settings by these exact strings.
TEST(CoreSettings, RegisteredComponentsReflectTheirContentNames) {
    ComponentRegistry registry;
    RegisterGameTypes(registry);
    // Vectors compare element by element, so the order of the names counts too. An empty list, as
    // for GameManager, means the component must reflect nothing at all.
    const std::pair<const char*, std::vector<std::string>> expected[] = {
        {"GameManager", {}},
        {"UIManager", {"menuPanel!", "gamePanel!", "successPanel", "failPanel!"}},
        {"CameraManager", {"cameraTarget!"}},
        {"Button", {"label", "action!"}},
        {"Text", {"text", "binding"}},
    };
    for (const auto& [type, names] : expected) {
        std::unique_ptr<Component> c = registry.Make(type);
        // A fatal check, because c is dereferenced right after it.
        ASSERT_NE(c, nullptr) << type;
        EXPECT_EQ(c->TypeName(), type);
        NameList list;
        c->Reflect(list);
        EXPECT_EQ(list.names, names) << type;
    }
}

}  // namespace
}  // namespace yf::test
