#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "SceneTestContext.h"

namespace yf::test {
namespace {

class Plain : public Component {
    YF_COMPONENT(Plain)
};

// The scene order as a fresh walk of the tree gives it.
std::vector<GameObject*> WalkedObjects(Scene& scene) {
    std::vector<GameObject*> out;
    scene.ForEachObject([&](GameObject& o) { out.push_back(&o); });
    return out;
}

std::vector<Component*> WalkedUpdates(Scene& scene) {
    std::vector<Component*> out;
    for (GameObject* o : WalkedObjects(scene))
        for (const auto& c : o->components())
            if (c->OverridesUpdate()) out.push_back(c.get());
    return out;
}

std::vector<uint64_t> KeysOf(const std::vector<GameObject*>& objects) {
    std::vector<uint64_t> out;
    for (const GameObject* o : objects)
        out.push_back(static_cast<uint64_t>(o->handle().index) | static_cast<uint64_t>(o->handle().serial) << 32);
    return out;
}

// The kept order is patched for the changes a game makes most (objects made at the end,
// components added, subtrees removed or detached) and walked again for the others. A long run of
// every kind of change, read between most of them so that the patches meet a kept list, must
// leave the same lists as a fresh walk after each step.
TEST(SceneOrder, PatchedListsAreTheListsOfAFreshWalk) {
    SceneTestContext ctx;
    Scene& scene = ctx.scene();
    std::mt19937 random(7);
    std::vector<ObjectHandle> made;
    auto pick = [&]() -> GameObject* {
        for (int tries = 0; tries < 8 && !made.empty(); ++tries)
            if (GameObject* o = made[random() % made.size()].Get()) return o;
        return nullptr;
    };
    for (int step = 0; step < 3000; ++step) {
        GameObject* o = pick();
        const std::string name = "O" + std::to_string(step);
        switch (random() % 9) {
            case 0: made.push_back(scene.CreateObject(name).handle()); break;
            case 1:
            case 2: made.push_back(scene.CreateObject(name, o).handle()); break;
            case 3:  // a child of the newest object: the clone builder's case
                made.push_back(scene.CreateObject(name, made.empty() ? nullptr : made.back().Get()).handle());
                break;
            case 4:
                if (o) o->AddComponent<RecordingComponent>();
                break;
            case 5:
                if (o) o->AddComponent<Plain>();
                break;
            case 6:
                if (o) {
                    scene.Destroy(*o);
                    scene.FlushDestroyed();
                }
                break;
            case 7:
                if (o) o->transform().DetachFromParent();
                break;
            case 8:
                if (GameObject* p = pick(); o && p) o->transform().SetParent(&p->transform());
                break;
        }
        if (random() % 4 == 0) continue;  // sometimes two changes meet before a read
        ASSERT_EQ(scene.ObjectsInOrder(), WalkedObjects(scene)) << "after step " << step;
        ASSERT_EQ(scene.UpdateOrder(), WalkedUpdates(scene)) << "after step " << step;
        ASSERT_EQ(scene.OrderKeys(), KeysOf(WalkedObjects(scene))) << "after step " << step;
    }
    EXPECT_GT(scene.objectCount(), 20u) << "the run should keep a tree of some size";
}

}  // namespace
}  // namespace yf::test
