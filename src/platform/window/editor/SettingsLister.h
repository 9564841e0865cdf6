#pragma once

#include <string>
#include <vector>

#include "platform/scene/Reflector.h"

namespace yf {

// Reads a component's settings through its Reflect into rows of name and text, for the editor's
// inspector. It only reads: nothing is resized or written. Nested records come out as
// "name.field" and list elements as "name[i].field".
class SettingsLister final : public Reflector {
public:
    struct Row {
        std::string name;
        std::string value;
    };

    static std::vector<Row> List(Component& component);

    // A list longer than this shows its first elements and the count.
    static constexpr size_t kMaxListItems = 8;

    void Field(const char* name, float& v, bool required) override;
    void Field(const char* name, int& v, bool required) override;
    void Field(const char* name, bool& v, bool required) override;
    void Field(const char* name, std::string& v, bool required) override;
    void Field(const char* name, Vector2& v, bool required) override;
    void Field(const char* name, Vector3& v, bool required) override;
    void Field(const char* name, Quaternion& v, bool required) override;
    void Field(const char* name, Color& v, bool required) override;
    void Field(const char* name, std::vector<float>& v, bool required) override;
    void Field(const char* name, std::vector<Vector3>& v, bool required) override;
    void Field(const char* name, std::vector<std::string>& v, bool required) override;
    void Field(const char* name, ObjectHandle& v, bool required) override;
    void Field(const char* name, std::vector<ObjectHandle>& v, bool required) override;
    void Field(const char* name, TemplateRef& v, bool required) override;
    void Field(const char* name, std::vector<TemplateRef>& v, bool required) override;
    void ComponentField(const char* name, ComponentHandle& v, const ComponentTypeInfo& type, bool required) override;
    void ComponentListField(const char* name, std::vector<ComponentHandle>& v, const ComponentTypeInfo& type,
                            bool required) override;
    void Struct(const char* name, const std::function<void(Reflector&)>& body, bool required) override;
    void StructList(const char* name, const std::function<void(size_t)>& resize, const std::function<size_t()>& size,
                    const std::function<void(size_t, Reflector&)>& element, bool required) override;

    const std::vector<Row>& rows() const { return rows_; }

private:
    explicit SettingsLister(std::string prefix = "") : prefix_(std::move(prefix)) {}
    void Add(const char* name, std::string value);

    std::string prefix_;
    std::vector<Row> rows_;
};

}  // namespace yf
