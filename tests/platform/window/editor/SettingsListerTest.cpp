/*
 * Checks the text that SettingsLister gives for a component's settings: numbers, colours,
 * references, nested records and lists. Rows turns the listing into a map, so that the tests can
 * ask for a row by its name.
 */
#include <gtest/gtest.h>

#include <map>

#include "SceneTestContext.h"
#include "platform/anim/Animator.h"
#include "platform/path/Path.h"
#include "platform/render/PathRibbon.h"
#include "platform/window/editor/SettingsLister.h"

namespace yf::test {
namespace {

// A name listed twice would keep its last value. Looking up an absent name with [] yields an empty
// string, so a missing row fails the comparison instead of crashing.
std::map<std::string, std::string> Rows(Component& c) {
    std::map<std::string, std::string> out;
    for (const auto& row : SettingsLister::List(c)) out[row.name] = row.value;
    return out;
}

TEST(SettingsLister, ShowsEverySettingAsTheComponentHasIt) {
    SceneTestContext ctx;
    GameObject& road = ctx.Make("Road");
    Path& path = road.AddComponent<Path>();
    path.SetPoints({{0, 0, 0}, {0, 0, 10}});
    GameObject& kerb = ctx.Make("Kerb", &road);
    PathRibbon& ribbon = kerb.AddComponent<PathRibbon>();
    ribbon.width = 3.5f;
    ribbon.path = &path;
    ribbon.color = {1, 0.5f, 0, 1};

    auto rows = Rows(ribbon);
    EXPECT_EQ(rows["width"], "3.5");
    // Not set above, so this is the component's default.
    EXPECT_EQ(rows["height"], "0.02");
    EXPECT_EQ(rows["color"], "(1, 0.5, 0, 1)");
    // A reference is shown as the component's type and its owner's name.
    EXPECT_EQ(rows["path"], "Path on Road");
    EXPECT_EQ(Rows(path)["points"], "[(0, 0, 0), (0, 0, 10)]");
    EXPECT_EQ(ribbon.width, 3.5f) << "listing changes nothing";
    EXPECT_EQ(path.pointCount(), 2);

    // Kept before the road goes: the ribbon goes with it.
    const auto gonePath = ribbon.path;
    ctx.scene().Destroy(road);
    ctx.StepFrames(1);
    GameObject& other = ctx.Make("Other");
    PathRibbon& orphan = other.AddComponent<PathRibbon>();
    orphan.path = gonePath;
    // A reference whose target was destroyed reads differently from one that was never set or was
    // reset.
    EXPECT_EQ(Rows(orphan)["path"], "missing");
    orphan.path.Reset();
    EXPECT_EQ(Rows(orphan)["path"], "none");
}

TEST(SettingsLister, NestedRecordsAndLongListsStayReadable) {
    SceneTestContext ctx;
    Animator& a = ctx.Make("Soldier").AddComponent<Animator>();
    AnimatorController c;
    c.layers.resize(1);
    c.layers[0].name = "Base";
    c.layers[0].states.resize(12);
    for (size_t i = 0; i < 12; ++i) c.layers[0].states[i].name = "S" + std::to_string(i);
    a.SetController(c);

    auto rows = Rows(a);
    EXPECT_EQ(rows["layers[0].name"], "\"Base\"");
    EXPECT_EQ(rows["layers[0].states[1].name"], "\"S1\"");
    // Uses count because [] would insert the row it is asking about.
    EXPECT_EQ(rows.count("layers[0].states[8].name"), 0u) << "a long list shows its first elements";
    // The list's own name carries the total, so a shortened list can be told from a complete one.
    EXPECT_EQ(rows["layers[0].states"], "12 in all");
    // Only the listing is cut short; the component keeps all twelve.
    EXPECT_EQ(a.controller.layers[0].states.size(), 12u);
}

}  // namespace
}  // namespace yf::test
