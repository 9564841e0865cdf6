/*
 * Checks the scene's bookkeeping through what a game can see of it: the order of component
 * callbacks, the life of handles, cached world poses and active flags, and the journal of changed
 * objects. Recording components write their callbacks to one log shared by them all, and the tests
 * clear it, step whole frames and compare it with the exact expected entries. Destruction and
 * scene loads take effect at the end of a frame, so a test that needs their result must step once
 * first. Handles are kept across those steps in place of references to objects that may be gone.
 */
#include <gtest/gtest.h>

#include "SceneTestContext.h"
#include "platform/scene/CodeTemplate.h"

namespace yf::test {
namespace {

class SceneTest : public ::testing::Test {
protected:
    // The log is static and outlives a test, so entries left by an earlier test would otherwise
    // show up in the next one's comparisons.
    void SetUp() override { RecordingComponent::log().clear(); }
    // Awake runs inside AddComponent, before the label is set, so its entry carries the default
    // label. Tests that compare later entries clear the log after calling this.
    RecordingComponent& Rec(GameObject& o, const std::string& label) {
        auto& r = o.AddComponent<RecordingComponent>();
        r.label = label;
        return r;
    }
    std::vector<std::string>& log() { return RecordingComponent::log(); }
    SceneTestContext ctx;
};

TEST_F(SceneTest, LifecycleRunsAwakeAtOnceStartBeforeFirstUpdateAndDestroyAtFrameEnd) {
    GameObject& a = ctx.Make("A");
    Rec(a, "a");  // Awake logs under the default label, then the label is set
    EXPECT_EQ(log(), (std::vector<std::string>{"rec:Awake"}));
    log().clear();
    ctx.StepFrames(2);
    EXPECT_EQ(log(), (std::vector<std::string>{"a:Start", "a:Update", "a:Update"}));
    log().clear();
    ctx.scene().Destroy(a);
    EXPECT_TRUE(a.handle().IsAlive()) << "destruction waits for the end of the frame";
    // Taken while the object still exists, since the reference must not be used once the frame has
    // ended.
    ObjectHandle h = a.handle();
    ctx.StepFrames(1);
    EXPECT_EQ(log(), (std::vector<std::string>{"a:Destroy"})) << "a marked object no longer updates";
    EXPECT_FALSE(h.IsAlive());
}

TEST_F(SceneTest, UpdateRunsInSceneOrderAndSkipsInactiveObjects) {
    GameObject& a = ctx.Make("A");
    GameObject& b = ctx.Make("B");
    GameObject& a1 = ctx.Make("A1", &a);
    // Components are added in the order b, a1, a, so the expected order can come only from the
    // tree: a parent, then its children, then the next root.
    Rec(b, "b");
    Rec(a1, "a1");
    Rec(a, "a");
    // This frame uses up the Start calls, which leaves only updates to compare in the next one.
    ctx.StepFrames(1);
    log().clear();
    ctx.StepFrames(1);
    EXPECT_EQ(log(), (std::vector<std::string>{"a:Update", "a1:Update", "b:Update"}));
    // a1 keeps its own flag but falls silent too, because its parent is off.
    a.SetActive(false);
    log().clear();
    ctx.StepFrames(1);
    EXPECT_EQ(log(), (std::vector<std::string>{"b:Update"}));
}

// The engine keeps its update order between frames; every change of the tree between two frames
// shows in the next one, as a fresh walk of the scene would give it.
TEST_F(SceneTest, UpdateOrderFollowsTreeChangesBetweenFrames) {
    GameObject& a = ctx.Make("A");
    GameObject& b = ctx.Make("B");
    Rec(a, "a");
    Rec(b, "b");
    ctx.StepFrames(1);
    log().clear();

    b.transform().SetParent(nullptr);  // already a root: nothing moves
    a.transform().SetParent(&b.transform(), false);
    GameObject& c = ctx.Make("C");
    Rec(c, "c");
    Rec(a, "a2");
    log().clear();
    ctx.StepFrames(1);  // c and a2 start in this frame and update with it
    // Starts come in the order the components were added, c before a2, while updates follow the
    // tree, where a now stands below b and c is the last root.
    EXPECT_EQ(log(), (std::vector<std::string>{"c:Start", "a2:Start", "b:Update", "a:Update", "a2:Update",
                                               "c:Update"}));
    log().clear();

    // This takes a along, as it is a child of b by now. The first frame carries out the
    // destruction and the second shows who still updates.
    ctx.scene().Destroy(b);
    ctx.StepFrames(1);
    log().clear();
    ctx.StepFrames(1);
    EXPECT_EQ(log(), (std::vector<std::string>{"c:Update"}));
    const auto& order = ctx.scene().ObjectsInOrder();
    ASSERT_EQ(order.size(), 1u);
    EXPECT_EQ(order[0], &c);
}

TEST_F(SceneTest, DestroyTakesDescendantsAndHandlesTestMissing) {
    GameObject& root = ctx.Make("Root");
    GameObject& child = ctx.Make("Child", &root);
    auto& rec = Rec(child, "c");
    Ref<RecordingComponent> ref = rec;
    ObjectHandle childHandle = child.handle();
    ctx.scene().Destroy(root);
    ctx.StepFrames(1);
    EXPECT_FALSE(childHandle.IsAlive());
    EXPECT_FALSE(ref.IsAlive());
    EXPECT_EQ(ctx.scene().objectCount(), 0u);
    // The freed slot is reused by a new object, yet the old handle still tests missing.
    ctx.Make("Fresh1");
    // Two objects were destroyed, so two are made, and the child's slot is taken whichever slot is
    // handed out first.
    ctx.Make("Fresh2");
    EXPECT_FALSE(childHandle.IsAlive());
    EXPECT_TRUE(ObjectHandle{}.IsEmpty());
    EXPECT_FALSE(ObjectHandle{});
}

TEST_F(SceneTest, CloneBuildsTheTreeAtThePoseAndWakesItBeforeReturning) {
    TemplateRef tpl = CodeTemplate::Make("Tank", [](Scene& s, GameObject* parent) -> GameObject& {
        GameObject& root = s.CreateObject("Tank", parent);
        GameObject& turret = s.CreateObject("Turret", &root);
        turret.transform().SetLocalPosition({0, 1, 0});
        // Attach leaves the component asleep, so the Awake entries come from the clone's own wake,
        // after the whole tree stands.
        root.Attach(std::make_unique<RecordingComponent>());
        turret.Attach(std::make_unique<RecordingComponent>());
        return root;
    });
    GameObject& clone = ctx.scene().Clone(tpl, {10, 0, 5}, Quaternion::Euler(0, 90, 0));
    EXPECT_EQ(log(), (std::vector<std::string>{"rec:Awake", "rec:Awake"}));
    Transform* turret = clone.transform().Find("Turret");
    ASSERT_NE(turret, nullptr);
    // The turret sits one unit up in the clone's space, and a turn about y leaves that offset as
    // it is: {10, 0, 5} plus {0, 1, 0}.
    EXPECT_NEAR(turret->position().x, 10, 1e-5);
    EXPECT_NEAR(turret->position().y, 1, 1e-5);
    EXPECT_NEAR(clone.transform().forward().x, 1, 1e-5);
    EXPECT_EQ(ctx.scene().roots().back(), &clone);
}

TEST_F(SceneTest, FindsLookOnObjectDescendantsAncestorsAndScene) {
    GameObject& root = ctx.Make("Root");
    GameObject& mid = ctx.Make("Mid", &root);
    GameObject& leaf = ctx.Make("Leaf", &mid);
    auto& onRoot = Rec(root, "root");
    auto& onLeaf = Rec(leaf, "leaf");
    // The search begins at the object itself, so the leaf's own component wins over the root's.
    // The middle object has none and goes on to its ancestor.
    EXPECT_EQ(leaf.GetComponentInParent<RecordingComponent>(), &onLeaf);
    EXPECT_EQ(mid.GetComponentInParent<RecordingComponent>(), &onRoot);
    EXPECT_EQ(mid.GetComponentInChildren<RecordingComponent>(), &onLeaf);
    // Both components match, and the one earlier in scene order is returned.
    EXPECT_EQ(ctx.scene().FindObjectOfType<RecordingComponent>(), &onRoot);
    root.SetActive(false);
    EXPECT_EQ(ctx.scene().FindObjectOfType<RecordingComponent>(), nullptr) << "only active objects";
    // Passing true lets the search reach objects switched off through an ancestor, as these are
    // now.
    EXPECT_EQ(mid.GetComponentInChildren<RecordingComponent>(true), &onLeaf);
}

TEST_F(SceneTest, WorldTransformsFollowParentsAndDetachKeepsThePose) {
    GameObject& parent = ctx.Make("P");
    parent.transform().SetPosition({5, 0, 0});
    parent.transform().SetRotation(Quaternion::Euler(0, 90, 0));
    GameObject& child = ctx.Make("C", &parent);
    child.transform().SetLocalPosition({0, 0, 2});
    Vector3 world = child.transform().position();
    // The parent's quarter turn takes the local offset {0, 0, 2} to {2, 0, 0}, and 5 + 2 gives 7.
    EXPECT_NEAR(world.x, 7, 1e-5);
    EXPECT_NEAR(world.z, 0, 1e-5);
    // Detaching rewrites the local pose so that the world pose stays. With the local offset kept
    // as it was, x would drop to 0.
    child.transform().DetachFromParent();
    EXPECT_EQ(child.transform().parent(), nullptr);
    EXPECT_NEAR(child.transform().position().x, 7, 1e-5);
    EXPECT_NEAR(child.transform().forward().x, 1, 1e-5);
}

// World values are cached; every change above an object that was read before must reach it.
TEST_F(SceneTest, WorldTransformsFollowEveryChangeUpTheChain) {
    GameObject& a = ctx.Make("A");
    GameObject& b = ctx.Make("B", &a);
    GameObject& c = ctx.Make("C", &b);
    b.transform().SetLocalPosition({0, 0, 1});
    c.transform().SetLocalPosition({0, 0, 1});
    // This read fills the cached values, so the changes below have something stale to replace.
    EXPECT_TRUE(Near(c.transform().position(), {0, 0, 2}));

    a.transform().SetPosition({3, 0, 0});
    EXPECT_TRUE(Near(c.transform().position(), {3, 0, 2}));
    a.transform().SetLocalRotation(Quaternion::Euler(0, 90, 0));
    // Both unit offsets now point along +x, so x is 3 + 1 + 1.
    EXPECT_TRUE(Near(c.transform().position(), {5, 0, 0}));
    EXPECT_TRUE(Near(c.transform().forward(), {1, 0, 0}));
    b.transform().SetLocalScale({2, 2, 2});
    // The scale of b doubles the offset of c but not its own, so x is 3 + 1 + 2.
    EXPECT_TRUE(Near(c.transform().position(), {6, 0, 0}));
    EXPECT_TRUE(Near(c.transform().lossyScale(), {2, 2, 2}));

    GameObject& d = ctx.Make("D");
    d.transform().SetPosition({0, 5, 0});
    b.transform().SetParent(&d.transform(), false);  // keeps b's local pose under its new parent
    // The turn and place of a no longer count. From d at {0, 5, 0}, b adds 1 along z and c adds
    // its doubled 2.
    EXPECT_TRUE(Near(c.transform().position(), {0, 5, 3}));
    d.transform().SetPosition({0, 6, 0});
    EXPECT_TRUE(Near(c.transform().position(), {0, 6, 3}));
    EXPECT_TRUE(Near(b.transform().position(), {0, 6, 1}));
}

// Objects keep their activeInHierarchy answer until an active flag or a parent changes anywhere
// in the scene; each step reads first, so a kept answer is there to go stale.
TEST_F(SceneTest, ActiveInHierarchyFollowsFlagsAndParentsUpTheChain) {
    GameObject& root = ctx.Make("Root");
    GameObject& mid = ctx.Make("Mid", &root);
    GameObject& leaf = ctx.Make("Leaf", &mid);
    GameObject& other = ctx.Make("Other");
    EXPECT_TRUE(leaf.activeInHierarchy());
    root.SetActive(false);
    EXPECT_FALSE(leaf.activeInHierarchy()) << "a grandparent switched off";
    EXPECT_FALSE(ctx.Make("New", &mid).activeInHierarchy()) << "made below an inactive object";
    leaf.transform().SetParent(&other.transform());
    EXPECT_TRUE(leaf.activeInHierarchy()) << "moved out from under it";
    other.SetActive(false);
    EXPECT_FALSE(leaf.activeInHierarchy());
    leaf.transform().DetachFromParent();
    EXPECT_TRUE(leaf.activeInHierarchy()) << "a root of its own";
    // The middle object's own flag was never cleared, so switching the root on is enough to make
    // it active again.
    root.SetActive(true);
    EXPECT_TRUE(mid.activeInHierarchy());
    mid.transform().SetParent(&other.transform());
    EXPECT_FALSE(mid.activeInHierarchy()) << "moved under an inactive object";
}

// A component on an inactive object waits, frame after frame, and starts in the first frame after
// its object becomes active, whichever way that happens; one queued meanwhile starts at once.
TEST_F(SceneTest, StartWaitsForTheObjectToBeActiveAndComesInTheNextFrame) {
    GameObject& panel = ctx.Make("Panel");
    GameObject& button = ctx.Make("Button", &panel);
    GameObject& hidden = ctx.Make("Hidden");
    panel.SetActive(false);
    hidden.SetActive(false);
    Rec(button, "button");
    Rec(hidden, "hidden");
    // Several frames pass with both components waiting, so a wait that survives only one frame
    // would be caught by the missing Start further down.
    ctx.StepFrames(3);

    // This one is queued behind two that cannot start yet, and they must not hold it up.
    Rec(ctx.Make("Late"), "late");
    log().clear();
    ctx.StepFrames(2);
    EXPECT_EQ(log(), (std::vector<std::string>{"late:Start", "late:Update", "late:Update"}));
    log().clear();

    panel.SetActive(true);
    ctx.StepFrames(1);
    EXPECT_EQ(log(), (std::vector<std::string>{"button:Start", "button:Update", "late:Update"}));
    log().clear();

    ctx.StepFrames(2);
    log().clear();
    hidden.transform().SetParent(&panel.transform());
    hidden.SetActive(true);
    // The hidden object was active for a moment between these calls, but no frame ran then. What
    // counts is its state when the frame comes, so it gets no Start. The button falls silent with
    // the panel.
    panel.SetActive(false);
    ctx.StepFrames(1);
    EXPECT_EQ(log(), (std::vector<std::string>{"late:Update"})) << "active itself, below an inactive object";
    log().clear();
    // A detached object becomes the last root, which is why it updates after the late one.
    hidden.transform().DetachFromParent();
    ctx.StepFrames(1);
    EXPECT_EQ(log(), (std::vector<std::string>{"hidden:Start", "late:Update", "hidden:Update"})) << "a root again";
}

TEST_F(SceneTest, SceneLoadAtFrameEndReplacesEveryObject) {
    int builds = 0;
    ctx.engine.AddScene("Main", [&](Scene& s) {
        ++builds;
        GameObject& o = s.CreateObject("Thing");
        o.AddComponent<RecordingComponent>();
    });
    ctx.engine.LoadSceneNow(0);
    ObjectHandle first = ctx.scene().FindByName("Thing")->handle();
    // Asking for the scene that is already loaded still builds it anew, which the build count of 2
    // confirms.
    ctx.engine.LoadScene(0);
    EXPECT_TRUE(first.IsAlive()) << "the load waits for the end of the frame";
    ctx.StepFrames(1);
    EXPECT_FALSE(first.IsAlive());
    EXPECT_EQ(builds, 2);
    EXPECT_EQ(ctx.scene().objectCount(), 1u);
    GameObject* again = ctx.scene().FindByName("Thing");
    EXPECT_EQ(again->handle().Get(), again) << "handles resolve in the new scene";
}

TEST_F(SceneTest, HandlesResolveWhileTheObjectTableGrowsAndItsSlotsAreReused) {
    GameObject& first = ctx.Make("First");
    const ObjectHandle h = first.handle();
    Ref<RecordingComponent> firstRef = Rec(first, "first");
    std::vector<ObjectHandle> many;
    // Enough objects to make the table grow and move, so a handle that held an address into it
    // would break.
    for (int i = 0; i < 1000; ++i) many.push_back(ctx.Make("Many").handle());
    EXPECT_EQ(h.Get(), &first) << "the table has moved since the handle was made";
    // Components added after the handle was made move the object's list; the handle follows it.
    for (int i = 0; i < 20; ++i) Rec(first, "more");
    EXPECT_EQ(firstRef.Get(), first.components()[0].get());
    ComponentHandle past = firstRef.raw;
    // Places run from 0 to size - 1, so the size itself is the first one out of range. With 21
    // components here that is place 21.
    past.slot = static_cast<uint32_t>(first.components().size());
    EXPECT_EQ(past.Get(), nullptr) << "a place past the object's components";
    ASSERT_NE(many.back().Get(), nullptr);
    EXPECT_EQ(many.back().Get()->name(), "Many");

    Ref<RecordingComponent> goneRef = Rec(*many[10].Get(), "gone");
    ctx.scene().Destroy(*many[10].Get());
    // The slot is free only after the frame ends, so the new object must be made after this step.
    ctx.StepFrames(1);
    GameObject& reused = ctx.Make("Reused");
    RecordingComponent& fresh = Rec(reused, "fresh");
    EXPECT_EQ(reused.handle().index, many[10].index) << "the freed slot";
    EXPECT_EQ(many[10].Get(), nullptr);
    // Both components are the first on their objects and both objects use the same index, so only
    // the rest of the handle can tell old from new.
    EXPECT_EQ(goneRef.Get(), nullptr) << "the slot's new object has a component in the same place";
    EXPECT_EQ(reused.handle().Get(), &reused);
    EXPECT_EQ(Ref<RecordingComponent>(fresh).Get(), &fresh);
    EXPECT_EQ(Ref<RecordingComponent>{}.Get(), nullptr);
}

// Reading and clearing the journal in one pass leaves it as ClearChanged does: the objects read
// are in it again with their next change, once each.
TEST_F(SceneTest, ReadingTheJournalClearsItAndTheNextChangeEntersAgain) {
    GameObject& a = ctx.Make("A");
    GameObject& b = ctx.Make("B");
    // Starts from an empty journal, so nothing entered before this point can mix with the changes
    // below.
    ctx.scene().ClearChanged();
    a.transform().SetLocalPosition({1, 0, 0});
    b.transform().SetLocalPosition({2, 0, 0});
    // The object is in the journal already, so this adds no second entry and leaves its place
    // ahead of b.
    a.transform().SetLocalPosition({3, 0, 0});
    const uint64_t clears = ctx.scene().changesCleared();
    std::vector<const GameObject*> read;
    ctx.scene().ReadAndClearChanged([&](const GameObject& o) { read.push_back(&o); });
    EXPECT_EQ(read, (std::vector<const GameObject*>{&a, &b}));
    EXPECT_TRUE(ctx.scene().changedObjects().empty());
    // The combined pass counts as one clear, however many objects it read.
    EXPECT_EQ(ctx.scene().changesCleared(), clears + 1);
    b.transform().SetLocalPosition({4, 0, 0});
    a.transform().SetLocalPosition({5, 0, 0});
    b.transform().SetLocalPosition({6, 0, 0});
    // The order is that of each object's first change since the clear, so b now leads.
    EXPECT_EQ(ctx.scene().changedObjects(), (std::vector<GameObject*>{&b, &a}));
}

TEST_F(SceneTest, QuitTellsEveryComponent) {
    Rec(ctx.Make("A"), "a");
    Rec(ctx.Make("B"), "b");
    log().clear();
    ctx.engine.Quit();
    // The calls are made inside Quit itself, as no frame is stepped before the log is read.
    EXPECT_EQ(log(), (std::vector<std::string>{"a:Quit", "b:Quit"}));
    EXPECT_TRUE(ctx.engine.quitRequested());
}

}  // namespace
}  // namespace yf::test
