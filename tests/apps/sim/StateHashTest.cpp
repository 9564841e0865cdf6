#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "SceneTestContext.h"
#include "sim/StateHash.h"

namespace yf::test {
namespace {

// The state hash keeps each object's words between frames and writes again only those of the
// objects in the scene's change journal. Each case changes the scene in one way between two
// frames; the kept hash must then give what a hash that starts from nothing gives.
struct Change {
    std::string name;
    std::function<void(SceneTestContext&, GameObject& a, GameObject& a1, GameObject& b)> apply;
};

class StateHashChange : public ::testing::TestWithParam<Change> {};

TEST_P(StateHashChange, KeptWordsGiveTheHashOfAFreshWalk) {
    SceneTestContext ctx;
    GameObject& a = ctx.Make("A");
    GameObject& a1 = ctx.Make("A1", &a);
    GameObject& b = ctx.Make("B");
    a.transform().SetLocalPosition({1, 2, 3});
    app::StateHash kept;
    const uint64_t first = kept.Frame(0, 0.0, ctx.scene());
    const uint64_t unchanged = app::StateHash().Frame(first, 0.5, ctx.scene());
    kept.Frame(0, 0.0, ctx.scene());  // the last reader of the journal again, as in a run

    GetParam().apply(ctx, a, a1, b);
    const uint64_t patched = kept.Frame(first, 0.5, ctx.scene());
    const uint64_t fresh = app::StateHash().Frame(first, 0.5, ctx.scene());
    EXPECT_NE(fresh, unchanged) << "the change must show in the hash at all";
    EXPECT_EQ(patched, fresh);
}

INSTANTIATE_TEST_SUITE_P(
    EveryHashedValue, StateHashChange,
    ::testing::Values(
        Change{"LocalPosition", [](auto&, auto&, auto& a1, auto&) { a1.transform().SetLocalPosition({0, 1, 0}); }},
        Change{"LocalRotation",
               [](auto&, auto&, auto& a1, auto&) { a1.transform().SetLocalEulerAngles({0, 90, 0}); }},
        Change{"LocalScale", [](auto&, auto&, auto&, auto& b) { b.transform().SetLocalScale({2, 2, 2}); }},
        Change{"WorldPoseOfAChild", [](auto&, auto&, auto& a1, auto&) { a1.transform().SetPosition({5, 5, 5}); }},
        Change{"ActiveFlag", [](auto&, auto&, auto&, auto& b) { b.SetActive(false); }},
        Change{"Name", [](auto&, auto&, auto&, auto& b) { b.SetName("C"); }},
        Change{"Reparent", [](auto&, auto& a, auto&, auto& b) { a.transform().SetParent(&b.transform(), false); }},
        Change{"NewObject", [](auto& ctx, auto&, auto&, auto&) { ctx.Make("D"); }},
        // A value set before the order changes in the same frame: the kept words are laid out
        // anew, and the change must still show.
        Change{"PoseThenNewObject",
               [](auto& ctx, auto&, auto&, auto& b) {
                   b.transform().SetLocalPosition({0, 0, 7});
                   ctx.Make("D", &b);
               }},
        Change{"NameThenDetach",
               [](auto&, auto&, auto& a1, auto&) {
                   a1.SetName("Z");
                   a1.transform().DetachFromParent();
               }},
        Change{"PoseThenDestroy",
               [](auto& ctx, auto&, auto& a1, auto&) {
                   a1.transform().SetLocalPosition({9, 9, 9});
                   ctx.scene().Destroy(a1);
                   ctx.scene().FlushDestroyed();
               }},
        // B moves up a place and changes in the same frame: its term is made for its new place.
        Change{"PoseThenEarlierObjectDestroyed",
               [](auto& ctx, auto& a, auto&, auto& b) {
                   b.transform().SetLocalPosition({0, 3, 0});
                   ctx.scene().Destroy(a);
                   ctx.scene().FlushDestroyed();
               }},
        Change{"SlotReusedAfterDestroy",
               [](auto& ctx, auto&, auto&, auto& b) {
                   ctx.scene().Destroy(b);
                   ctx.scene().FlushDestroyed();
                   ctx.Make("B2", nullptr).transform().SetLocalPosition({4, 4, 4});
               }}),
    [](const auto& info) { return info.param.name; });

// Each object's term depends on its place in the order: two objects of the same name that swap
// their poses hold the same values between them, but not in the same places.
TEST(StateHash, TellsApartValuesSwappedBetweenObjects) {
    SceneTestContext ctx;
    GameObject& x = ctx.Make("X");
    GameObject& y = ctx.Make("X");
    x.transform().SetLocalPosition({1, 0, 0});
    app::StateHash kept;
    const uint64_t before = kept.Frame(0, 0.0, ctx.scene());
    x.transform().SetLocalPosition({0, 0, 0});
    y.transform().SetLocalPosition({1, 0, 0});
    EXPECT_NE(kept.Frame(0, 0.0, ctx.scene()), before);
}

// A second reader that clears the journal between two frames must not leave the first one with
// words it never heard had changed.
TEST(StateHash, AnotherReaderOfTheJournalMakesItStartOver) {
    SceneTestContext ctx;
    GameObject& a = ctx.Make("A");
    app::StateHash kept, other;
    kept.Frame(0, 0.0, ctx.scene());
    a.transform().SetLocalPosition({1, 0, 0});
    other.Frame(0, 0.0, ctx.scene());
    const uint64_t patched = kept.Frame(7, 1.0, ctx.scene());
    EXPECT_EQ(patched, app::StateHash().Frame(7, 1.0, ctx.scene()));
}

// A scene load makes a new scene, which may sit where the old one was and reach the same order
// version; the kept words are then another scene's.
TEST(StateHash, ANewSceneStartsOver) {
    SceneTestContext ctx;
    ctx.engine.AddScene("S", [](Scene& s) { s.CreateObject("X").transform().SetLocalPosition({1, 0, 0}); });
    ctx.engine.LoadSceneNow(0);
    app::StateHash kept;
    kept.Frame(0, 0.0, ctx.scene());
    ctx.engine.AddScene("T", [](Scene& s) { s.CreateObject("X").transform().SetLocalPosition({2, 0, 0}); });
    ctx.engine.LoadSceneNow(1);
    ctx.scene().ClearChanged();  // the same order version and clear count as the old scene had
    const uint64_t patched = kept.Frame(7, 1.0, ctx.scene());
    EXPECT_EQ(patched, app::StateHash().Frame(7, 1.0, ctx.scene()));
}

}  // namespace
}  // namespace yf::test
