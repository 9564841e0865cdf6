#pragma once

#include <string>

#include "platform/scene/ObjectTemplate.h"

namespace yf {

struct LibraryData;
struct TemplateDesc;

// A template from a content file, as settings name it and Scene::Clone builds it.
class ContentTemplate final : public ObjectTemplate {
public:
    ContentTemplate(const LibraryData& data, const TemplateDesc& desc) : data_(data), desc_(desc) {}

    const std::string& name() const override;
    // Builds the tree with settings filled and references resolved, without Awake. Content was
    // checked when it was loaded, so faults here are not expected; any are printed, never fatal.
    GameObject& Build(Scene& scene, GameObject* parent) const override;

private:
    const LibraryData& data_;
    const TemplateDesc& desc_;
};

}  // namespace yf
