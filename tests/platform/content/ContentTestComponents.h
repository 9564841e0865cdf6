/*
 * Provides component types whose fields cover the kinds of value a content loader has to fill:
 * numbers, a flag, strings, vectors, a rotation, a colour, object handles, component references,
 * template references, nested structs and lists. A loader reaches those fields through Reflect,
 * which pairs a field's key with the member itself, so the quoted names are the keys that test
 * content must use. TestRegistry collects the types in a registry returned by value, so one test's
 * registry is not shared with another.
 */
#pragma once

#include <string>
#include <vector>

#include "platform/engine/ComponentRegistry.h"
#include "platform/math/Color.h"
#include "platform/math/Quaternion.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Component.h"
#include "platform/scene/Reflector.h"

// Small component types for the loader's tests, so they do not depend on the game's components.
namespace yf::test {

class Muzzle : public Component {
    YF_COMPONENT(Muzzle)
public:
    float flash = 0;
    void Reflect(Reflector& r) override { r.Field("flash", flash); }
};

class Gun : public Component {
    YF_COMPONENT(Gun)
public:
    // Not a component: it takes part in reflection just by having a Reflect of its own, used for
    // the single burst and for the elements of the bursts list.
    struct Burst {
        int count = 0;
        float delay = 0;
        ObjectHandle target;
        void Reflect(Reflector& r) {
            r.Field("count", count);
            r.Field("delay", delay);
            r.Field("target", target);
        }
    };

    float fireRate = 0;
    int ammo = 0;
    bool automatic = false;
    std::string label;
    Vector3 offset;
    Quaternion aim;
    Color tint;
    ObjectHandle barrel;
    Ref<Muzzle> muzzle;
    TemplateRef bullet;
    Burst burst;
    std::vector<Burst> bursts;

    void Reflect(Reflector& r) override {
        r.Field("fireRate", fireRate, true);
        r.Field("ammo", ammo);
        // The check follows the field's visit, so it judges the value the reflector left there: 0
        // passes, -1 is reported under the key ammo.
        if (ammo < 0) r.Invalid("ammo", "ammo cannot be negative");
        r.Field("automatic", automatic);
        r.Field("label", label);
        r.Field("offset", offset);
        r.Field("aim", aim);
        r.Field("tint", tint);
        r.Field("barrel", barrel);
        r.Field("muzzle", muzzle);
        r.Field("bullet", bullet);
        r.Struct("burst", [&](Reflector& s) { burst.Reflect(s); });
        r.List("bursts", bursts);
    }
};

// Records what its references resolved to when it woke, to show that Awake comes after resolution.
class Commander : public Component {
    YF_COMPONENT(Commander)
public:
    Ref<Gun> mainGun;
    ObjectHandle self;
    ObjectHandle hull;
    std::vector<ObjectHandle> wheels;
    std::vector<Ref<Muzzle>> muzzles;
    // Starts false, so an Awake that did not run reads the same as a reference that was not alive.
    bool gunAliveAtAwake = false;

    void Reflect(Reflector& r) override {
        r.Field("mainGun", mainGun);
        r.Field("self", self);
        r.Field("hull", hull);
        r.Field("wheels", wheels);
        r.Field("muzzles", muzzles);
    }
    void Awake() override { gunAliveAtAwake = mainGun.IsAlive(); }
};

class Spawner : public Component {
    YF_COMPONENT(Spawner)
public:
    std::vector<TemplateRef> levels;
    ObjectHandle target;
    Ref<Commander> commander;
    std::vector<float> times;
    std::vector<Vector3> points;
    std::vector<std::string> tags;

    void Reflect(Reflector& r) override {
        r.Field("levels", levels, true);
        r.Field("target", target);
        r.Field("commander", commander);
        r.Field("times", times);
        r.Field("points", points);
        r.Field("tags", tags);
    }
};

// A component type added to this header also needs a line here before the registry knows it.
inline ComponentRegistry TestRegistry() {
    ComponentRegistry registry;
    registry.Register<Muzzle>();
    registry.Register<Gun>();
    registry.Register<Commander>();
    registry.Register<Spawner>();
    registry.Register<MeshRenderer>();
    return registry;
}

}  // namespace yf::test
