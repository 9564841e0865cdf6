/*
 * Loads faulty content through ContentLibrary::Load and compares the messages it gives with the
 * exact wording expected. Each BrokenCase in kCases becomes one run of BrokenContentTest, which
 * lays the case's folder over the example content, loads the result, turns the errors into text
 * and checks them one by one with Matches. Count, order and wording all matter, so a change to a
 * loader message has to be made here as well. A last test loads a folder that does not exist,
 * straight from disk.
 */
#include <gtest/gtest.h>

#include "ContentFixtures.h"
#include "ContentTestComponents.h"
#include "platform/content/ContentLibrary.h"

namespace yf::test {
namespace {

// Each case lays the files of tests/fixtures/content/broken/<folder> over the valid example
// content and lists every message the load must give, in order. A trailing '*' matches any rest
// (the JSON library words its own syntax errors).
struct BrokenCase {
    // Doubles as the test's name suffix, so it must be unique among the cases and hold only
    // letters, digits and underscores, or GoogleTest refuses the suite.
    std::string folder;
    std::vector<std::string> expected;
};

// GoogleTest finds this overload through the argument's namespace and uses it to print the
// parameter; a struct with no printer would be shown as raw bytes.
void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.folder; }

// A case with several messages also shows that the load goes on after a fault: override_faults
// expects four from one file, one for each override in turn. In absurd_values the faults of the
// root's children come before those of its own components, and that order is part of the
// expectation.
const std::vector<BrokenCase> kCases = {
    {"unknown_component",
     {R"(content/templates/Broken.json: /root/components/1/type: unknown component type "Laser")"}},
    {"unknown_field",
     {R"(content/templates/Broken.json: /root/components/0/firerate: unknown setting "firerate" for Gun (did you mean "fireRate"?))"}},
    {"wrong_type", {R"(content/templates/Broken.json: /root/components/2/fireRate: expected a number, got "fast")"}},
    {"dangling_path",
     {R"(content/templates/Broken.json: /root/components/0/barrel: no object "Barel" in template "Broken": the root has no child "Barel")"}},
    {"dangling_list_path",
     {R"(content/templates/Broken.json: /root/components/0/wheels/1: no object "Whel" in template "Broken": the root has no child "Whel")",
      R"(content/templates/Broken.json: /root/components/0/muzzles/0: object "Wheel" has no Muzzle component)"}},
    {"ambiguous_path",
     {R"(content/templates/Broken.json: /root/components/0/barrel: object path "Barrel" in template "Broken" is ambiguous: 2 objects named "Barrel" at the same place)"}},
    {"missing_component",
     {R"(content/templates/Broken.json: /root/components/0/muzzle: object "Barrel" has no Muzzle component)"}},
    {"unknown_template", {R"(content/templates/Broken.json: /root/components/0/bullet: unknown template "Bulet")"}},
    {"unknown_instance_template",
     {R"(content/templates/Broken.json: /root/children/0/template: unknown template "Turet" (did you mean "Turret"?))"}},
    {"missing_required",
     {R"(content/templates/Broken.json: /root/components/0: missing required setting "fireRate" of Gun)"}},
    {"empty_required_list",
     {R"(content/templates/Broken.json: /root/components/0/levels: required list "levels" of Spawner is empty)"}},
    {"malformed_json", {"content/templates/Broken.json: malformed JSON at line 4, column 3: *"}},
    {"missing_file",
     {R"(content/scenes/Missing.json: file not found (scene "Missing" is listed in content/game.json at /scenes/1))"}},
    {"empty_scene_list", {"content/game.json: /scenes: the scene list is empty: build index 0 needs a scene"}},
    {"wrong_top_level",
     {R"(content/templates/Broken.json: expected an object with "root" (the template's root object), got [{"name":"Broken"}])"}},
    {"template_includes_itself",
     {R"(content/templates/Broken.json: /root/children/0/template: template "Broken" includes itself: Broken -> Broken)"}},
    {"template_cycle",
     {R"(content/templates/Loop.json: /root/children/0/children/0/template: template "Broken" includes itself: Broken -> Loop -> Broken)",
      R"(content/templates/Broken.json: /root/children/0/template: template "Loop" includes itself: Loop -> Broken -> Loop)"}},
    {"scene_dangling_path",
     {R"(content/scenes/Main.json: /objects/0/components/0/hull: no object "Nowhere/Hull" in scene "Main": no root object named "Nowhere")"}},
    {"override_faults",
     {R"(content/templates/Broken.json: /root/children/0/overrides/0/path: no object "Barrel/Muzle" in the instance of "Turret": "Barrel" has no child "Muzle")",
      R"(content/templates/Broken.json: /root/children/0/overrides/1/type: object "Barrel" of the instance of "Turret" has no Muzzle component)",
      R"(content/templates/Broken.json: /root/children/0/overrides/2/index: object "Barrel/Muzzle" of the instance of "Turret" has only 1 Muzzle component)",
      R"(content/templates/Broken.json: /root/children/0/overrides/3/settings/barel: unknown setting "barel" for Gun (did you mean "barrel"?))"}},
    {"absurd_values",
     {"content/templates/Broken.json: /root/layer: layer 40 is outside 0..31",
      R"(content/templates/Broken.json: /root/children/0/name: an object name cannot contain '/' (paths use it): "A/B")",
      R"(content/templates/Broken.json: /root/children/1: missing "name": every object needs one (paths name objects by it))",
      "content/templates/Broken.json: /root/children/1/position: expected an array of 3 numbers [x, y, z], got [0,0]",
      "content/templates/Broken.json: /root/components/0/fireRate: number 1e+39 is outside the content range -1e6..1e6",
      "content/templates/Broken.json: /root/components/0/ammo: ammo cannot be negative",
      "content/templates/Broken.json: /root/components/0/tint: colour components cannot be negative, got [1,-0.5,0]"}},
    {"unknown_material",
     {R"(content/scenes/Main.json: /objects/0/components/0/materials/1: unknown material "Gold" (materials are listed in game.json))"}},
};

// The star must stand for at least one character: "ab*" has size 3, so "ab" fails on size although
// its start is right, while "abc" passes. Without a star in last place the texts must be equal,
// and a star elsewhere is an ordinary character.
bool Matches(const std::string& actual, const std::string& expected) {
    if (!expected.empty() && expected.back() == '*')
        return actual.starts_with(expected.substr(0, expected.size() - 1)) && actual.size() >= expected.size();
    return actual == expected;
}

class BrokenContentTest : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenContentTest, ReportsEachFaultWithFileJsonPathAndWhatIsWrong) {
    const BrokenCase& c = GetParam();
    std::vector<ContentError> errors;
    std::optional<ContentLibrary> library =
        ContentLibrary::Load(FixtureContent("content/example", "content/broken/" + c.folder), TestRegistry(), errors);
    EXPECT_FALSE(library);
    std::vector<std::string> actual;
    for (const ContentError& e : errors) actual.push_back(e.ToString());
    // The sizes are compared first, and same stays in the loop's condition, so expected is not
    // indexed past its end and the loop stops at the first mismatch.
    bool same = actual.size() == c.expected.size();
    for (size_t i = 0; same && i < actual.size(); ++i) same = Matches(actual[i], c.expected[i]);
    std::string listing;
    for (const std::string& a : actual) listing += "  " + a + "\n";
    EXPECT_TRUE(same) << "got:\n" << listing;
}

INSTANTIATE_TEST_SUITE_P(Content, BrokenContentTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<BrokenCase>& info) { return info.param.folder; });

TEST(ContentLoad, AMissingFolderReportsItsMissingGameFile) {
    std::vector<ContentError> errors;
    // A DirectorySource names files by their path on disk, so the expected file below is a full
    // fixture path, where the in-memory cases above read content/game.json.
    DirectorySource nowhere(FixturePath("content/no-such-folder"));
    EXPECT_FALSE(ContentLibrary::Load(nowhere, TestRegistry(), errors));
    // Ends the test on any other count, since the lines below index errors[0].
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].file, FixturePath("content/no-such-folder/game.json"));
    EXPECT_EQ(errors[0].message, "file not found: the content needs a game.json that lists the scenes");
}

}  // namespace
}  // namespace yf::test
