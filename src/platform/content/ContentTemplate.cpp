#include "platform/content/ContentTemplate.h"

#include <cstdio>

#include "platform/content/ContentBuilder.h"

namespace yf {

const std::string& ContentTemplate::name() const { return desc_.name; }

GameObject& ContentTemplate::Build(Scene& scene, GameObject* parent) const {
    // A clone (a root) of a template not readied yet is the build that readies it.
    if (!parent)
        if (GameObject* first = data_.BuildFirst(desc_, scene)) return *first;
    data_.Ready(desc_);
    std::vector<ContentError> errors;
    ContentBuilder builder(data_, scene, errors);
    GameObject& root = builder.BuildTemplate(desc_, parent);
    builder.Apply(desc_.settings);
    RemoveDuplicateErrors(errors);
    for (const ContentError& e : errors) std::fprintf(stderr, "yardfront: %s\n", e.ToString().c_str());
    return root;
}

}  // namespace yf
