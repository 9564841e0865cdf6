/*
 * Turns parsed templates and scenes into objects of a Scene and then fills their components'
 * settings. The build walk goes from BuildTemplate or BuildScene through BuildNode and
 * BuildInstance, which call each other for nested content, and queues the components it attaches
 * in pending_. Overrides add settings layers to components already queued. After the walk, Finish
 * reads the layers and then resolves references, or Apply writes the records of an earlier Finish
 * instead. Faults are collected in errors_ with their file and JSON path while the build carries
 * on. Check works on what Finish leaves in finished_, so it has to come after it.
 */
#include "platform/content/ContentBuilder.h"

#include <algorithm>

#include "platform/content/ContentChecker.h"
#include "platform/content/ContentTemplate.h"
#include "platform/content/SettingsApplier.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

namespace yf {

namespace {
// Deep enough for any sensible content; a limit keeps a runaway chain from exhausting the stack.
constexpr size_t kMaxTemplateDepth = 32;
// Objects one scene or template may expand to. Templates that each place the next twice grow
// exponentially from a few small files; the limit stops the build long before memory runs out.
constexpr size_t kMaxObjects = 100000;

std::string Quote(std::string_view s) { return content::QuoteName(s); }

std::string Described(const BuildScope& scope) { return scope.kind + (scope.name ? Quote(*scope.name) : std::string()); }

// The first `count` names of an object path, joined by '/' (empty and "." segments left out).
std::string Walked(std::string_view path, size_t count) {
    std::string out;
    while (count > 0 && !path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        // A skipped segment does not use up `count`, which keeps the result in step with the names
        // FindObject has walked: "a/./b/c" with a count of 2 gives "a/b".
        if (part.empty() || part == ".") continue;
        if (!out.empty()) out += '/';
        out += part;
        --count;
    }
    return out;
}
}  // namespace

ContentBuilder::ContentBuilder(const LibraryData& data, Scene& scene, std::vector<ContentError>& errors)
    : data_(data), scene_(scene), errors_(errors) {}

// Adds at the end and never removes: BuildTemplate compares the size of errors_ before and after a
// tree to tell whether building it reported a fault.
void ContentBuilder::Error(const std::string& file, std::string jsonPath, std::string message) {
    errors_.push_back({file, std::move(jsonPath), std::move(message)});
}

// Counts before the object is made, so object number 100000 is still allowed and the next one is
// refused. From then on overflowed_ stays set and later calls return false at once, so the
// recursion unwinds with a single message.
bool ContentBuilder::MayCreate(const ObjectDesc& desc, const BuildScope& scope) {
    if (overflowed_) return false;
    if (++created_ <= kMaxObjects) return true;
    overflowed_ = true;
    std::string chain;
    for (const std::string* name : building_) chain += (chain.empty() ? "" : " -> ") + *name;
    // Named where the file being checked places the instance that grew too large.
    const std::string& file = outerFile_ ? *outerFile_ : *scope.file;
    // When no instance placed by the outermost file has been started, there is no outer place to
    // name, so the object that went past the limit is named itself.
    Error(file, outerFile_ ? content::Child(outerInstance_->jsonPath, "template") : desc.jsonPath,
          "expands to more than " + std::to_string(kMaxObjects) + " objects" +
              (chain.empty() ? std::string() : ", through templates " + chain) +
              ": templates that place each other several times grow without bound");
    return false;
}

GameObject& ContentBuilder::BuildTemplate(const TemplateDesc& tpl, GameObject* parent) {
    GameObject* root = nullptr;
    // Only the first broken file is kept. The build still goes on with whatever root the template
    // has.
    if (tpl.broken && brokenUsed_.empty()) brokenUsed_ = tpl.file;
    if (tpl.root) {
        // On the list only while its own tree is walked, so BuildInstance finds here exactly the
        // templates that enclose the one it is about to expand. Both its self-inclusion test and
        // its depth limit depend on that.
        building_.push_back(&tpl.name);
        // scopes_ is a deque, so this reference and the scope pointers held by pending components
        // and layers stay valid while nested templates append scopes of their own. A vector could
        // move them.
        BuildScope& scope = scopes_.emplace_back();
        scope.index = scopes_.size() - 1;
        scope.file = &tpl.file;
        scope.kind = "template ";
        scope.name = &tpl.name;
        // An index, not a reference: nested templates push onto placed_ during BuildNode and may
        // move its elements. Pushing before the walk also puts an outer tree ahead of the trees
        // inside it, an order UseCleanRecords relies on.
        const size_t placed = placed_.size();
        placed_.push_back({&tpl, pending_.size(), 0, scope.index, errors_.size(), 0});
        root = BuildNode(*tpl.root, parent, scope);
        placed_[placed].endPending = pending_.size();
        placed_[placed].errorsAfter = errors_.size();
        // Null during the walk above, so a path looked up through this scope before this point
        // finds nothing. Overrides applied during the walk use a scope of their own.
        scope.root = root;
        building_.pop_back();
    }
    // Reached when the template has no root or its root could not be built, for example because it
    // is an instance of an unknown template. The caller still gets an object, named by the last
    // part of the template's name: "units/Tank" gives "Tank".
    if (!root) {
        std::string_view base = tpl.name;
        if (size_t slash = base.rfind('/'); slash != std::string_view::npos) base = base.substr(slash + 1);
        root = &scene_.CreateObject(std::string(base), parent);
    }
    return *root;
}

std::vector<GameObject*> ContentBuilder::BuildScene(const SceneDesc& scene) {
    BuildScope& scope = scopes_.emplace_back();
        scope.index = scopes_.size() - 1;
    scope.file = &scene.file;
    scope.kind = "scene ";
    scope.name = &scene.name;
    scope.isScene = true;
    // A root that cannot be built gives null and is left out, so `roots` holds only real objects,
    // in content order, for FindObject to search.
    for (const ObjectDesc& o : scene.objects)
        if (GameObject* root = BuildNode(o, nullptr, scope)) scope.roots.push_back(root);
    return scope.roots;
}

GameObject* ContentBuilder::BuildNode(const ObjectDesc& desc, GameObject* parent, BuildScope& scope) {
    if (desc.isInstance()) return BuildInstance(desc, parent, scope);
    if (!MayCreate(desc, scope)) return nullptr;

    GameObject& o = scene_.CreateObject(desc.name.value_or("GameObject"), parent);
    if (desc.tag) o.SetTag(*desc.tag);
    if (desc.active) o.SetActive(*desc.active);
    if (desc.layer) o.SetLayer(*desc.layer);
    if (desc.position) o.transform().SetLocalPosition(*desc.position);
    if (desc.rotation) o.transform().SetLocalEulerAngles(*desc.rotation);
    if (desc.scale) o.transform().SetLocalScale(*desc.scale);

    o.ReserveComponents(desc.components.size());
    for (const ComponentDesc& c : desc.components) {
        // A factory already held by the description is used directly; otherwise the registry is
        // asked by type name. A null result costs only this component: the fault is noted and the
        // rest of the object is still built.
        std::unique_ptr<Component> made = c.factory ? (*c.factory)() : data_.registry.Make(c.type);
        if (!made) {
            std::string message = "unknown component type " + Quote(c.type);
            std::vector<std::string> known;
            for (auto& [name, factory] : data_.registry.all()) known.push_back(name);
            std::string near = content::Suggest(c.type, known);
            if (!near.empty()) message += " (did you mean " + Quote(near) + "?)";
            Error(*scope.file, content::Child(c.jsonPath, "type"), message);
            continue;
        }
        Component& attached = o.Attach(std::move(made));
        if (c.enabled) attached.enabled = *c.enabled;
        // Queued before the children are walked, so pending_ holds an object's components ahead of
        // its descendants'. Records are matched to components by this position, so changing the
        // order would break their use. The entry keeps pointers into the parsed content, which
        // therefore has to outlive Finish.
        pending_.push_back({&attached, &c, &scope, {}});
    }
    // A child that cannot be built is simply absent; its parent and siblings stay.
    for (const ObjectDesc& child : desc.children) BuildNode(child, &o, scope);
    return &o;
}

GameObject* ContentBuilder::BuildInstance(const ObjectDesc& desc, GameObject* parent, BuildScope& scope) {
    // Where faults of the instance are reported; made only for one.
    auto at = [&desc] { return content::Child(desc.jsonPath, "template"); };
    auto tpl = data_.templates.find(desc.templateName);
    if (tpl == data_.templates.end()) {
        std::vector<std::string> known;
        for (auto& [name, t] : data_.templates) known.push_back(name);
        std::string message = "unknown template " + Quote(desc.templateName);
        std::string near = content::Suggest(desc.templateName, known);
        if (!near.empty()) message += " (did you mean " + Quote(near) + "?)";
        Error(*scope.file, at(), message);
        return nullptr;
    }
    // Tested before the depth limit, so a template that includes itself is reported as a cycle
    // with its chain rather than as nesting that is too deep.
    auto named = [&](const std::string* name) { return *name == desc.templateName; };
    if (std::find_if(building_.begin(), building_.end(), named) != building_.end()) {
        std::string chain;
        auto first = std::find_if(building_.begin(), building_.end(), named);
        // Starts at the repeated name and leaves out what encloses the cycle: with X, A and B
        // being built and B placing A, the chain reads "A -> B -> A".
        for (auto it = first; it != building_.end(); ++it) chain += **it + " -> ";
        Error(*scope.file, at(),
              "template " + Quote(desc.templateName) + " includes itself: " + chain + desc.templateName);
        return nullptr;
    }
    // With 32 templates already open, one more is refused, so 32 levels are the deepest that can
    // be built.
    if (building_.size() >= kMaxTemplateDepth) {
        Error(*scope.file, at(), "templates nested more than " + std::to_string(kMaxTemplateDepth) + " deep");
        return nullptr;
    }

    // BuildTemplate makes an object even when MayCreate refuses its root, so without this return
    // the instances still to come would go on adding objects past the limit.
    if (overflowed_) return nullptr;
    // Only an instance placed directly by the outermost scope is noted. Nested ones leave these
    // fields alone, so MayCreate names a place in the file being built rather than one deep inside
    // a template.
    if (!scopes_.empty() && &scope == &scopes_.front()) {
        outerFile_ = scope.file;
        outerInstance_ = &desc;
    }
    // Taken before the tree is built: whatever pending_ gains from here until BuildTemplate
    // returns belongs to this instance.
    const size_t firstPending = pending_.size();
    GameObject& root = BuildTemplate(tpl->second, parent);
    // The tree is incomplete now, and overrides could report objects as missing only because they
    // were never reached.
    if (overflowed_) return &root;
    // Set after the template's own values, so what the instance gives replaces them and what it
    // leaves out keeps them.
    if (desc.name) root.SetName(*desc.name);
    if (desc.tag) root.SetTag(*desc.tag);
    if (desc.active) root.SetActive(*desc.active);
    if (desc.layer) root.SetLayer(*desc.layer);
    if (desc.position) root.transform().SetLocalPosition(*desc.position);
    if (desc.rotation) root.transform().SetLocalEulerAngles(*desc.rotation);
    if (desc.scale) root.transform().SetLocalScale(*desc.scale);
    for (const OverrideDesc& o : desc.overrides) ApplyOverride(o, root, desc.templateName, scope, firstPending);
    return &root;
}

void ContentBuilder::ApplyOverride(const OverrideDesc& o, GameObject& instanceRoot, const std::string& templateName,
                                   const BuildScope& scope, size_t firstPending) {
    // A temporary scope rooted at the instance, so the override's path starts at the instance's
    // root and not at that of the file it is written in. It does not outlive this call, so the new
    // layer is given `scope` instead.
    BuildScope inside;
    inside.file = scope.file;
    inside.kind = "the instance of ";
    inside.name = &templateName;
    inside.root = &instanceRoot;
    std::string why;
    GameObject* target = FindObject(inside, o.target, why);
    if (!target) {
        Error(*scope.file, content::Child(o.jsonPath, "path"), why);
        return;
    }
    if (!data_.registry.Has(o.type)) {
        Error(*scope.file, content::Child(o.jsonPath, "type"), "unknown component type " + Quote(o.type));
        return;
    }
    int seen = 0;
    Component* found = nullptr;
    for (auto& c : target->components()) {
        if (c->TypeName() != o.type) continue;
        // `index` counts only components of the wanted type, from 0. With two of them and an index
        // of 2 the loop ends with `seen` at 2, and the message says "only 2" and blames the index;
        // with none it blames the type.
        if (seen++ == o.index) {
            found = c.get();
            break;
        }
    }
    if (!found) {
        std::string message = "object " + Quote(o.target) + " of " + Described(inside) + " has ";
        message += seen == 0 ? "no " + o.type + " component"
                             : "only " + std::to_string(seen) + " " + o.type + " component" + (seen > 1 ? "s" : "");
        Error(*scope.file, content::Child(o.jsonPath, seen == 0 ? "type" : "index"), message);
        return;
    }
    if (o.enabled) found->enabled = *o.enabled;
    // `enabled` is set on the component directly and adds no layer, so an override that gives
    // nothing else does not stop the component from taking a clean template's record.
    if (!o.settings) return;
    // The instance's components were the last ones made.
    auto it = std::find_if(pending_.begin() + static_cast<std::ptrdiff_t>(firstPending), pending_.end(),
                           [&](const Pending& p) { return p.component == found; });
    if (it == pending_.end()) return;
    // Inner instances apply their overrides while their tree is being built, before the instance
    // around them does. The layers therefore run from the component's own entry to the outermost
    // override.
    WithLayers(*it).push_back(
        {o.settings, scope.file, content::Child(o.jsonPath, "settings"), &scope, false});
}

// A component of a clean template whose layers all come from inside that template's tree reads
// exactly as when the template was checked alone: the same JSON, files and JSON paths, its object
// paths resolved among the same objects (the tree was built without a fault, so it is the tree
// the template's own build made, and nothing outside it can rename or remove its objects).
// Reading it again would report nothing and give the kept record, so it takes that record. An
// override from outside the tree adds a layer; a component with one is read in full.
std::vector<SettingsLayer>& ContentBuilder::WithLayers(Pending& p) {
    if (p.entry) {
        p.layers.insert(p.layers.begin(), {p.entry->settings, p.entryScope->file, p.entry->jsonPath, p.entryScope, true});
        // Marks the entry as turned into a layer. Finish and Check may both call this for the same
        // component, and a second call must not insert it again.
        p.entry = nullptr;
    }
    return p.layers;
}

void ContentBuilder::UseCleanRecords() {
    size_t covered = 0;
    for (const Placed& t : placed_) {
        // Outer trees come first in placed_. If one covering components 0 to 4 is taken, `covered`
        // becomes 5 and a nested tree starting at 2 is skipped; if the outer one does not fit, the
        // nested one still gets its turn.
        if (t.firstPending < covered) continue;  // inside a tree already taken whole
        const std::vector<ComponentSettings>& kept = t.tpl->settings;
        // Records are paired with components by position alone, so the number of components and
        // the type at each place must agree before one is used.
        bool fits = t.tpl->clean && t.errorsBefore == t.errorsAfter && kept.size() == t.endPending - t.firstPending;
        for (size_t i = 0; fits && i < kept.size(); ++i)
            fits = kept[i].type == pending_[t.firstPending + i].component->TypeName();
        if (!fits) continue;
        for (size_t i = 0; i < kept.size(); ++i) {
            Pending& p = pending_[t.firstPending + i];
            // The entry, while not made a layer yet, is a layer of its own scope.
            bool inside = (!p.entry || p.entryScope->index >= t.firstScope) &&
                          std::all_of(p.layers.begin(), p.layers.end(), [&](const SettingsLayer& l) {
                              return l.scope && l.scope->index >= t.firstScope;
                          });
            // Decided for each component: with the tree's scopes starting at 3, a layer from scope
            // 1 comes from an outside override and sends its component to a full read, while its
            // neighbours still take their records.
            if (!inside) continue;
            p.kept = &kept[i].kept();
            // Both shifts add up when the kept record was itself taken from a nested template.
            // With this tree starting at scope 3 and a recorded offset of 2, the record's scope 0
            // is scope 5 of this build.
            p.scopeOffset = t.firstScope + kept[i].scopeOffset;
        }
        covered = t.endPending;
    }
}

void ContentBuilder::Finish(std::vector<ComponentSettings>* records) {
    // A build cut short at the object limit is refused as a whole: its settings would only report
    // references into the part never built.
    if (overflowed_) pending_.clear();
    UseCleanRecords();
    if (records) records->clear();
    for (Pending& p : pending_) {
        if (p.kept) {
            // Refers to the template's record instead of copying it. An entry is still added, so
            // the list stays aligned with the build order that Apply checks against.
            if (records)
                records->push_back({std::string(p.component->TypeName()), p.component->gameObject().activeInHierarchy(),
                                    {}, p.kept, p.scopeOffset});
            continue;
        }
        SettingsReader reader(SettingsReader::Pass::READ, WithLayers(p), std::string(p.component->TypeName()), *this,
                              errors_);
        if (records) {
            records->push_back({std::string(p.component->TypeName()), p.component->gameObject().activeInHierarchy(), {}});
            // The pointer into the vector holds only until the next push_back; this reader has
            // done its work by then.
            reader.RecordInto(&records->back().record);
        }
        reader.Run(*p.component);
        p.references = reader.metReferences();
        // Needs the run above, which fills the material names it looks at.
        CheckMaterials(p);
    }
    // Starts once the read passes above are all done. Components with a kept record were skipped
    // there and get their settings here in a single run.
    for (const Pending& p : pending_) {
        if (p.kept) {
            SettingsApplier applier(*p.kept, *this, errors_, p.scopeOffset);
            p.component->Reflect(applier);
            continue;
        }
        // The resolve pass reports nothing and sets nothing but references: a component whose
        // settings hold none is finished by its read pass.
        if (!p.references) continue;
        // Can use the layers as they are, since the read pass has already made the entry's own.
        SettingsReader reader(SettingsReader::Pass::RESOLVE, p.layers, std::string(p.component->TypeName()), *this,
                              errors_);
        reader.Run(*p.component);
    }
    // Kept with their layers for Check. The trees in placed_ refer to positions in pending_, so
    // they are dropped along with it.
    finished_ = std::move(pending_);
    pending_.clear();
    placed_.clear();
}

void ContentBuilder::Apply(const std::vector<ComponentSettings>& records) {
    // The whole list is compared before anything is written, so the fallback to Finish never
    // starts from a tree that is partly filled from records that do not fit.
    bool fits = !overflowed_ && records.size() == pending_.size();
    for (size_t i = 0; fits && i < records.size(); ++i) fits = records[i].type == pending_[i].component->TypeName();
    if (!fits) {
        Finish();
        return;
    }
    for (size_t i = 0; i < records.size(); ++i) {
        SettingsApplier applier(records[i].kept(), *this, errors_, records[i].scopeOffset);
        pending_[i].component->Reflect(applier);
    }
    // finished_ is not filled on this path, so a Check after it has no components to go through.
    pending_.clear();
    placed_.clear();
}

void ContentBuilder::Check(bool checkingScene, const KeptTrees* kept) {
    ContentChecker checker(data_, scene_, checkingScene, errors_, kept);
    // Components that took a kept record may not have had their entry made into a layer yet, so
    // that happens here. The list is emptied afterwards, and a second call without another Finish
    // checks nothing.
    for (Pending& p : finished_) checker.Run(*p.component, WithLayers(p));
    finished_.clear();
}

void ContentBuilder::CheckMaterials(const Pending& p) {
    auto* renderer = dynamic_cast<const MeshRenderer*>(p.component);
    if (!renderer) return;
    const SettingsLayer* layer = nullptr;
    // Searched from the last layer back, so a fault is placed in the outermost override that gives
    // materials, and in the component's own entry only when no override does.
    for (auto it = p.layers.rbegin(); it != p.layers.rend() && !layer; ++it)
        if (it->object->contains("materials")) layer = &*it;
    if (!layer) return;
    const auto& given = (*layer->object)["materials"];
    if (!given.is_array()) return;
    // Name i of the renderer is reported at element i of the JSON array. The two lengths may
    // differ, so the loop stops at the shorter.
    for (size_t i = 0; i < renderer->materialNames.size() && i < given.size(); ++i) {
        const std::string& name = renderer->materialNames[i];
        bool known = std::any_of(data_.materials.begin(), data_.materials.end(),
                                 [&](const Material& m) { return m.name() == name; });
        if (!known)
            Error(*layer->file, content::Child(content::Child(layer->jsonPath, "materials"), i),
                  "unknown material " + Quote(name) + " (materials are listed in game.json)");
    }
}

// Follows the path one level at a time by exact name and wants exactly one match at each level. On
// failure it returns null with the reason in `why`, which it leaves alone on success. A path
// without names, such as "" or ".", means the root inside a template or instance but is a fault in
// a scene.
GameObject* ContentBuilder::FindObject(const BuildScope& scope, std::string_view path, std::string& why) const {
    std::string_view rest = path;
    std::string_view part;
    // Walks the path's names one by one; empty and "." segments name nothing.
    auto next = [&rest, &part] {
        while (!rest.empty()) {
            size_t slash = rest.find('/');
            part = rest.substr(0, slash);
            rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
            if (!part.empty() && part != ".") return true;
        }
        return false;
    };
    bool any = next();
    if (scope.isScene) {
        if (!any) {
            why = "a scene has no single root: name an object, such as \"Managers\"";
            return nullptr;
        }
    } else {
        if (!scope.root) {
            why = "no object " + Quote(path) + " in " + Described(scope);
            return nullptr;
        }
        if (!any) return scope.root;
    }
    GameObject* current = nullptr;
    size_t walkedParts = 0;
    do {
        GameObject* match = nullptr;
        int count = 0;
        auto consider = [&](GameObject* c) {
            // Keeps the first match but goes on counting, so that several objects of the same name
            // are reported as ambiguous instead of the first being picked silently.
            if (c->name() == part && count++ == 0) match = c;
        };
        // The root of a template is not part of the path: "Body/Gun" starts among the root's
        // children. In a scene the first name is looked for among the root objects.
        const GameObject* parent = current ? current : (scope.isScene ? nullptr : scope.root);
        if (parent) {
            const Transform& t = parent->transform();
            for (size_t i = 0; i < t.childCount(); ++i) consider(&t.GetChild(i).gameObject());
        } else {
            for (GameObject* r : scope.roots) consider(r);
        }
        if (count == 1) {
            current = match;
            ++walkedParts;
            // In a do-while loop this jumps to the condition, where next() moves `part` on to the
            // following name or ends the walk.
            continue;
        }
        if (count == 0) {
            // For "A/B/C" with C missing, two names have been walked and the message says that
            // 'A/B' has no child C.
            std::string where = current ? Quote(Walked(path, walkedParts)) + " has no child " + Quote(part)
                                        : (scope.isScene ? "no root object named " + Quote(part)
                                                         : "the root has no child " + Quote(part));
            why = "no object " + Quote(path) + " in " + Described(scope) + ": " + where;
        } else {
            why = "object path " + Quote(path) + " in " + Described(scope) + " is ambiguous: " +
                  std::to_string(count) + " objects named " + Quote(part) + " at the same place";
        }
        return nullptr;
    } while (next());
    return current;
}

const BuildScope* ContentBuilder::ScopeAt(size_t index) const {
    return index < scopes_.size() ? &scopes_[index] : nullptr;
}

std::optional<TemplateRef> ContentBuilder::FindTemplate(std::string_view name) const {
    auto it = data_.templateObjects.find(name);
    if (it == data_.templateObjects.end()) return std::nullopt;
    // The reference keeps the whole library alive, not just the one template.
    std::shared_ptr<const LibraryData> owner = data_.shared_from_this();
    // Uses the shared_ptr constructor that shares the ownership of `owner` but points at the
    // template. shared_from_this needs the library to be held by a shared_ptr already and throws
    // otherwise.
    return TemplateRef{std::shared_ptr<const ObjectTemplate>(owner, it->second.get())};
}

}  // namespace yf
