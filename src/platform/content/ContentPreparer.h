#pragma once

#include <vector>

#include "platform/content/ContentError.h"
#include "platform/content/MemorySource.h"

namespace yf {

class GameObject;
class Scene;
struct LibraryData;
struct ObjectDesc;
struct SceneDesc;
struct TemplateDesc;

// Readies the templates and scenes of content that was checked before it was loaded (the shipped
// content, which the build checks): a template's file is read, and its build's settings records
// made, the first time a build needs them, instead of all of them at load.
//
// Each is readied exactly as a check at load readies it: the templates it places first, then one
// build of its own whose Finish keeps its records (ContentBuilder). A template cloned before it
// was readied takes its first clone as that build; one only placed in others, and a scene, are
// built once in an empty scratch scene. A fault, which checked content cannot have, is printed,
// never fatal, as a clone's would be.
class ContentPreparer {
public:
    // `templateFiles`: the text of each template file not read yet, by its path.
    ContentPreparer(LibraryData& data, MemorySource templateFiles) : data_(data), files_(std::move(templateFiles)) {}

    void Ready(TemplateDesc& tpl);
    void Ready(SceneDesc& scene);
    // A not yet readied template's tree built into `scene` as a root, as ContentTemplate::Build
    // builds it, keeping the records the build's Finish made.
    GameObject& BuildFirst(TemplateDesc& tpl, Scene& scene);

private:
    // Reads the template's file and readies the templates it places.
    void Open(TemplateDesc& tpl);
    void ReadyPlaced(const ObjectDesc& o);
    void Report(std::vector<ContentError>& found) const;

    LibraryData& data_;
    MemorySource files_;
};

}  // namespace yf
