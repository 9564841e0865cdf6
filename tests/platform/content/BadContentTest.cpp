// Content the validator must refuse with one clear message, though each case once validated and
// then hung or crashed the game, or drowned the fault in follow-on lines. Each case edits the
// shipped content in memory; the cases that need a real folder (links, folders named like files)
// build one in a scratch directory.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "game/GameTypes.h"
#include "platform/content/ContentLibrary.h"
#include "platform/content/DirectorySource.h"
#include "platform/content/EmbeddedContent.h"
#include "platform/content/MemorySource.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/EngineTypes.h"

namespace yf::test {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using Files = std::map<std::string, std::string>;

// Built on first use and shared by the tests. The shipped content uses engine and game components,
// so both sets must be registered or its types would be unknown.
const ComponentRegistry& GameRegistry() {
    static const ComponentRegistry registry = [] {
        ComponentRegistry r;
        RegisterEngineTypes(r);
        RegisterGameTypes(r);
        return r;
    }();
    return registry;
}

// Returns a new map on each call, so a test can edit its files without changing what the next one
// starts from.
Files ShippedFiles() {
    Files files;
    for (const std::string& path : EmbeddedContent().List()) files[path] = *EmbeddedContent().Read(path);
    return files;
}

// Returns the messages in the order the loader gave them, and checks on the way that a library
// comes back exactly when there are none.
std::vector<std::string> Validate(const FileSource& source) {
    std::vector<ContentError> errors;
    std::optional<ContentLibrary> library = ContentLibrary::Load(source, GameRegistry(), errors);
    std::vector<std::string> lines;
    for (const ContentError& e : errors) lines.push_back(e.ToString());
    EXPECT_EQ(library.has_value(), lines.empty());
    return lines;
}

// Edits one file as JSON.
void EditJson(Files& files, const std::string& path, const std::function<void(Json&)>& edit) {
    // at() throws for a path that is not in the map and parse() throws on malformed text, so a
    // mistyped path fails the test instead of adding a file.
    Json doc = Json::parse(files.at(path));
    edit(doc);
    // The text is written anew with sorted keys and its own line breaks, so messages about an
    // edited file can be matched by their path in the JSON but not by a line number.
    files[path] = doc.dump(1);
}

// The lists of an object; operator[] would add null members to the edited file.
Json& ListOf(Json& object, const char* key) {
    static Json empty;
    // Emptied on each call because all callers share it. The reference is for reading or looping:
    // what is added to it does not reach the document.
    empty = Json::array();
    return object.contains(key) ? object[key] : empty;
}

// Removes the first match on an object, or else looks in each of its children, so separate
// branches can each lose one. It sees only what the file itself spells out, not components that
// come from a template it places.
void DropComponent(Json& object, const std::string& type) {
    Json& list = ListOf(object, "components");
    for (auto it = list.begin(); it != list.end(); ++it)
        if ((*it)["type"] == type) {
            list.erase(it);
            // Leaves before the loop goes on, since erasing has made the iterator unusable.
            return;
        }
    for (Json& child : ListOf(object, "children")) DropComponent(child, type);
}

// Looks at the object's own components before its children and returns the first match, or null.
// The cases dereference the result directly, so the type they name must be in the shipped file.
// The pointer leads into the document, so writing through it edits the file.
Json* FindComponent(Json& object, const std::string& type) {
    for (Json& c : ListOf(object, "components"))
        if (c["type"] == type) return &c;
    for (Json& child : ListOf(object, "children"))
        if (Json* c = FindComponent(child, type)) return c;
    return nullptr;
}

struct BadCase {
    // Also becomes the end of the gtest name, so it must be unique and use only letters, digits
    // and underscores.
    std::string name;
    std::function<void(Files&)> edit;
    // Each message in order; '*' in it stands for any run of characters.
    std::vector<std::string> expected;
};

// gtest finds this by its name and argument type and prints the case by its name; otherwise it
// would fall back to dumping the bytes of the struct.
void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }

// Templates T0..T(n-1), each placing the next twice: small files, 2^n objects.
void Doubling(Files& files, int n) {
    // The last template is a single object and each one before it is a root plus two of the next,
    // so Ti expands to 2^(n-i) - 1 objects. With n = 3 that gives 7, 3 and 1.
    for (int i = 0; i < n; ++i) {
        std::string next = "T" + std::to_string(i + 1);
        files["templates/T" + std::to_string(i) + ".json"] =
            i + 1 < n ? R"({"root":{"children":[{"template":")" + next + R"(","name":"a"},{"template":")" + next +
                            R"(","name":"b"}]}})"
                      : R"({"root":{}})";
    }
}

// Each case starts from a fresh copy of the shipped files, and its messages must be the complete
// list. Their order follows the loader, not the edits: templates come before scenes, and templates
// go by name. Patterns use '*' where an index or wording may change with the shipped content.
const std::vector<BadCase> kCases = {
    // A component's own check of what it read (an animator's states and transitions).
    {"AnimatorTransitionToNoState",
     [](Files& f) {
         EditJson(f, "templates/Soldier.json", [](Json& d) {
             (*FindComponent(d["root"], "Animator"))["layers"][0]["transitions"][0]["to"] = "Nowhere";
         });
     },
     {R"(content/templates/Soldier.json: /root/components/*/layers: layer 'Base', transition 0 (Any -> Nowhere): 'to' names no state of the layer)"}},
    {"LevelWithoutLevel",
     [](Files& f) { EditJson(f, "templates/Level2.json", [](Json& d) { DropComponent(d["root"], "Level"); }); },
     {R"(content/scenes/Main.json: /objects/*/levels/1: level template "Level2" has no Level component on its root: the level could never start or end)"}},
    {"LevelWithoutSpawner",
     [](Files& f) { EditJson(f, "templates/Level1.json", [](Json& d) { DropComponent(d["root"], "SpawnController"); }); },
     {R"(content/scenes/Main.json: /objects/*/levels/0: level template "Level1" has no SpawnController: no enemy would ever come)"}},
    // The level checks speak only of a level built without a fault, including the faults of the
    // templates it places (whose settings a clean build would reuse instead of reading them).
    {"LevelWithoutSpawnerPlacingAFaultyTank",
     [](Files& f) {
         EditJson(f, "templates/Level1.json", [](Json& d) { DropComponent(d["root"], "SpawnController"); });
         // The tank's fault is the only message expected. Level1 has lost its spawner too, but it
         // places the tank, so it was not built cleanly and its level check stays silent.
         EditJson(f, "templates/Tank.json", [](Json& d) { d["root"]["components"][0]["bogus"] = 1; });
     },
     {R"(content/templates/Tank.json: /root/components/0/bogus: unknown setting "bogus" for *)"}},
    {"LevelWithoutEndTrigger",
     [](Files& f) {
         EditJson(f, "templates/Level3.json", [](Json& d) { DropComponent(d["root"], "LevelEndController"); });
     },
     {R"(content/scenes/Main.json: /objects/*/levels/2: level template "Level3" has no LevelEndController: the enemy could never win it)"}},
    {"LevelHoldingASequence",
     [](Files& f) {
         EditJson(f, "templates/Level4.json", [](Json& d) {
             // The extra braces round the component make a list of one; without them the two pairs
             // would be read as an object. The level now names itself in a sequence of its own,
             // and the fault is reported both there and where the scene lists the level.
             d["root"]["children"].push_back(
                 {{"name", "Inner"}, {"components", {{{"type", "LevelController"}, {"levels", {"Level4"}}}}}});
         });
     },
     {R"(content/templates/Level4.json: /root/children/*/components/0/levels/0: level template "Level4" holds a LevelController: levels would clone levels without end)",
      R"(content/scenes/Main.json: /objects/*/levels/3: level template "Level4" holds a LevelController: levels would clone levels without end)"}},
    {"MenuWithoutStart",
     [](Files& f) {
         std::string& s = f["scenes/Main.json"];
         // Both names are 17 characters with their quotes. The replacement does not contain the
         // text searched for, so each pass leaves one match fewer and the loop ends.
         for (size_t at; (at = s.find("\"StartGameButton\"")) != std::string::npos;)
             s.replace(at, 17, "\"NextLevelButton\"");
     },
     {R"(content/scenes/Main.json: /objects/*/children/*/components/*: the scene has no button with action "StartGameButton" that the menu shows: the game could never start)"}},
    {"NegativeFireRateAndDamage",
     [](Files& f) {
         // Two unrelated faults in two files, and both must be reported: one fault does not hide
         // another that does not follow from it. The soldier's message comes first although the
         // tank is edited first.
         EditJson(f, "templates/Tank.json", [](Json& d) { (*FindComponent(d["root"], "TankFightController"))["fireRate"] = -1; });
         EditJson(f, "templates/Soldier.json", [](Json& d) { (*FindComponent(d["root"], "Soldier"))["damage"] = -4; });
     },
     {R"(content/templates/Soldier.json: /root/*components/*/damage: damage cannot be negative)",
      R"(content/templates/Tank.json: /root/*components/*/fireRate: fireRate cannot be negative)"}},
    {"FarPositionAndHugeScale",
     [](Files& f) {
         EditJson(f, "templates/Level1.json", [](Json& d) {
             d["root"]["children"][0]["position"] = {1e18, 0, 0};
             // The range holds for negative numbers as well, and for each entry of a list: here
             // only the middle one is outside.
             d["root"]["children"][1]["scale"] = {1, -2e6, 1};
         });
     },
     {R"(content/templates/Level1.json: /root/children/0/position: number 1e+18 is outside the content range -1e6..1e6)",
      R"(content/templates/Level1.json: /root/children/1/scale: number -2000000.0 is outside the content range -1e6..1e6)"}},
    {"NumberPastADouble",
     [](Files& f) { f["templates/Tank.json"] = R"({ "root": { "name": "Tank", "position": [0, 1e999, 0] } })"; },
     {R"(content/templates/Tank.json: /root/position/1: number 1e999 is outside the content range -1e6..1e6)",
      R"(content/templates/Tank.json: * further faults in content that places this template not shown: they follow from this file's fault)"}},
    {"LayerFarOutside",
     [](Files& f) { EditJson(f, "templates/Bullet.json", [](Json& d) { d["root"]["layer"] = 1e20; }); },
     {R"(content/templates/Bullet.json: /root/layer: layer 1e+20 is outside 0..31)"}},
    {"DuplicateKeys",
     [](Files& f) { f["templates/Bullet.json"] = R"({ "root": { "name": "Bullet", "tag": "a", "name": "Shot" } })"; },
     {R"(content/templates/Bullet.json: /root/name: key given twice in the same object)"}},
    {"OneMalformedFile",
     [](Files& f) { f["templates/Soldier.json"] = "{ \"root\": { \"name\": \"Soldier\", "; },
     {R"(content/templates/Soldier.json: malformed JSON at line 1, column *)",
      R"(content/templates/Soldier.json: * further faults in content that places this template not shown: they follow from this file's fault)"}},
    {"ExponentialTemplates",
     [](Files& f) {
         // With 22 templates, T5 expands to 2^17 - 1 = 131071 objects and T6 to 65535, so T0 to T5
         // pass the limit of 100000 and the rest do not. T5 is refused at its second child,
         // because the first alone still fits; T0 to T4 are already over at their first.
         Doubling(f, 22);
         EditJson(f, "scenes/Main.json", [](Json& d) { d["objects"].push_back({{"template", "T0"}}); });
     },
     {R"(content/templates/T0.json: /root/children/0/template: expands to more than 100000 objects, through templates T0 -> T1 -> * -> T21: templates that place each other several times grow without bound)",
      R"(content/templates/T1.json: /root/children/0/template: expands to more than 100000 objects, through templates T1 -> *)",
      R"(content/templates/T2.json: *)", R"(content/templates/T3.json: *)", R"(content/templates/T4.json: *)",
      R"(content/templates/T5.json: /root/children/1/template: expands to more *)",
      R"(content/scenes/Main.json: /objects/4/template: expands to more than 100000 objects, through templates T0 -> *)"}},
    {"GridTooLarge",
     [](Files& f) {
         EditJson(f, "scenes/Main.json", [](Json& d) {
             // 100000 by 100000 gives 10^10 cells, more than 32 bits can hold. The message must
             // show the full number, so the count has to be made in a wider type before it is
             // compared with the limit.
             d["objects"].push_back({{"name", "Grid"},
                                     {"components", {{{"type", "GridManager"}, {"areaSize", {100000, 100000}}}}}});
         });
     },
     {R"(content/scenes/Main.json: /objects/4/components/0/areaSize: areaSize lays out 10000000000 cells; at most 10000 are allowed)"}},
    {"HugeUnknownTypeName",
     [](Files& f) {
         // A type name of 4194304 letters. The pattern ends in three dots, so the message has to
         // cut the name short instead of repeating it.
         f["templates/Bullet.json"] = R"({ "root": { "name": "Bullet", "components": [{ "type": ")" +
                                      std::string(1 << 22, 'B') + R"(" }] } })";
     },
     {R"(content/templates/Bullet.json: /root/components/0/type: unknown component type "B*...")"}},
};

// Whole-line match where '*' stands for any run of characters.
bool Matches(std::string_view text, std::string_view pattern) {
    size_t star = pattern.find('*');
    if (star == std::string_view::npos) return text == pattern;
    // What stands before the first star must open the text. Once it does, the text is at least
    // that long, so the loop can start right behind it.
    if (!text.starts_with(pattern.substr(0, star))) return false;
    std::string_view rest = pattern.substr(star + 1);
    // Tries each length for the star, the empty run included. The end of the text counts as a
    // start too: with "ab*" and "abc" only from = 3 leaves an empty rest that equals the empty
    // pattern, so with < a closing star would not match.
    for (size_t from = star; from <= text.size(); ++from)
        if (Matches(text.substr(from), rest)) return true;
    return false;
}

class BadContentTest : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadContentTest, IsRefusedWithItsRootFaultOnly) {
    const BadCase& c = GetParam();
    Files files = ShippedFiles();
    c.edit(files);
    std::vector<std::string> lines = Validate(MemorySource("content", files));
    std::string listing;
    // Each line is cut to 300 characters, which keeps a failure readable even for the case with
    // the huge type name.
    for (const std::string& l : lines) listing += "  " + l.substr(0, 300) + "\n";
    // Comparing the counts is what catches follow-on messages. It must stop the test here, because
    // the loop indexes both lists with the same i.
    ASSERT_EQ(lines.size(), c.expected.size()) << listing;
    for (size_t i = 0; i < lines.size(); ++i)
        EXPECT_TRUE(Matches(lines[i], c.expected[i])) << "line " << i << ":\n" << listing;
}

// Names each run after its case, so a failing one can be picked out and run alone with a gtest
// filter.
INSTANTIATE_TEST_SUITE_P(Validate, BadContentTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<BadCase>& info) { return info.param.name; });

// The level checks look at each level template as its own check built it; a check after them
// that reads the whole scene still finds those templates in it, as if they had been built there.
// Here the managers check the levels before the game manager looks for a start button, and the
// only one is in a level template.
TEST(LookedAtTemplates, AreInTheSceneForTheChecksThatFollow) {
    Files files = ShippedFiles();
    EditJson(files, "scenes/Main.json", [](Json& d) {
        for (Json& o : d["objects"]) {
            if (o["name"] == "Managers") {
                Json& children = o["children"];
                // Copied before the erase, which would destroy the original. Appending the copy
                // puts the game manager behind the managers that check the levels.
                Json game = children[0];
                // Inside a lambda this only leaves the lambda. It guards the fixed index: another
                // child in first place would be moved instead, and the test would no longer cover
                // the order it is about.
                ASSERT_EQ(game["name"], "GameManager");
                children.erase(children.begin());
                children.push_back(game);
            }
            // Takes the start action away from the scene's own button, found by its fixed place
            // under the canvas. The one added to Level1 below is then the only one left.
            if (o["name"] == "Canvas") o["children"][0]["children"][2]["components"][0]["action"] = "NextLevelButton";
        }
    });
    EditJson(files, "templates/Level1.json", [](Json& d) {
        d["root"]["children"].push_back(
            {{"name", "Start"}, {"components", {{{"type", "Button"}, {"label", "Start"}, {"action", "StartGameButton"}}}}});
    });
    // If the level's template were not part of the scene for the later check, the complaint about
    // a missing start button would appear here.
    EXPECT_EQ(Validate(MemorySource("content", files)), std::vector<std::string>{});
}

// A copy of the shipped content in a scratch folder, removed afterwards.
class ContentFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name keep tests that run at the same time in separate
        // folders. Anything left under the same name by an earlier run is cleared before the files
        // are written.
        base_ = fs::temp_directory_path() /
                ("yf-content-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(base_);
        root_ = base_ / "content";
        for (auto& [path, text] : ShippedFiles()) Write(root_ / path, text);
        // Lies beside the content folder, not in it. The text is unfinished JSON, so reading it
        // through a link would give a parse fault that could quote the word the link test searches
        // for.
        Write(base_ / "secret.json", "{ \"SECRET-TEXT\": ");
    }
    // Also runs after a failed ASSERT in the test body. remove_all deletes links themselves and
    // does not follow them.
    void TearDown() override { fs::remove_all(base_); }

    static void Write(const fs::path& path, const std::string& text) {
        // The paths contain subfolders, and a stream does not create them; opening the file would
        // fail without this.
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    std::vector<std::string> ValidateFolder() { return Validate(DirectorySource(root_)); }
    // The path as messages show it: the root as it was given, with forward slashes on every
    // platform.
    std::string Shown(const std::string& relative) const { return (root_ / relative).generic_string(); }

    fs::path base_;
    fs::path root_;
};

TEST_F(ContentFolderTest, AFolderNamedLikeATemplateIsReportedAsSuch) {
    // The file has to go first, since a folder cannot be created under a name that is taken.
    fs::remove(root_ / "templates/Soldier.json");
    fs::create_directory(root_ / "templates/Soldier.json");
    std::vector<std::string> lines = ValidateFolder();
    // One line for the folder and one that sums up the faults in content placing the soldier, the
    // same pair that a malformed template gives.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], Shown("templates/Soldier.json") + ": is a folder, not a file");
    EXPECT_TRUE(lines[1].find("further faults in content that places this template not shown") != std::string::npos)
        << lines[1];
}

TEST_F(ContentFolderTest, LinksLeadingOutsideAreRefusedAndTheirTextNeverShown) {
    fs::remove(root_ / "templates/Bullet.json");
    fs::create_symlink(base_ / "secret.json", root_ / "templates/Bullet.json");
    // Here the folder is the link and Main.json inside it is an ordinary file, so checking only
    // the last part of a path would miss it.
    fs::rename(root_ / "scenes", base_ / "scenes");
    fs::create_directory_symlink(base_ / "scenes", root_ / "scenes");
    std::vector<std::string> lines = ValidateFolder();
    std::string listing;
    for (const std::string& l : lines) listing += l + "\n";
    EXPECT_EQ(listing.find("SECRET"), std::string::npos) << listing;
    // Only a minimum, since other lines may follow from the two refusals. It also has to stop the
    // test before lines[0] is read from an empty list.
    ASSERT_GE(lines.size(), 2u) << listing;
    EXPECT_EQ(lines[0], Shown("templates/Bullet.json") + ": leads outside the content folder, so it is not read");
    EXPECT_NE(listing.find(Shown("scenes/Main.json") + ": leads outside the content folder, so it is not read (scene"),
              std::string::npos)
        << listing;
}

TEST_F(ContentFolderTest, LinksThatStayInsideAreRead) {
    fs::rename(root_ / "templates/Bullet.json", root_ / "Bullet.real");
    // A relative target is resolved from the folder that holds the link, so this points to
    // Bullet.real directly under the content folder.
    fs::create_symlink("../Bullet.real", root_ / "templates/Bullet.json");
    EXPECT_TRUE(ValidateFolder().empty());
}

TEST_F(ContentFolderTest, OnlyAFolderWithAGameFileIsAContentFolder) {
    std::string why;
    EXPECT_TRUE(DirectorySource::IsContentFolder(root_, why)) << why;
    EXPECT_FALSE(DirectorySource::IsContentFolder(root_ / "templates", why));
    EXPECT_EQ(why, "not a content folder: it has no game.json");
    EXPECT_FALSE(DirectorySource::IsContentFolder(base_ / "nowhere", why));
    EXPECT_EQ(why, "no such content folder");
    // Must come after the first check, which needs the real file in place. The link still leads to
    // a valid game file, so the refusal is about where it lies and not what it holds.
    fs::rename(root_ / "game.json", base_ / "game.json");
    fs::create_symlink(base_ / "game.json", root_ / "game.json");
    EXPECT_FALSE(DirectorySource::IsContentFolder(root_, why));
    EXPECT_EQ(why, "not a content folder: game.json leads outside the content folder, so it is not read");
}

TEST(ContentPaths, TheRootFolderJoinsWithOneSlash) {
    // A root that already ends in a slash must not get a second one: neither "//game.json" nor
    // "mods//game.json".
    EXPECT_EQ(DirectorySource("/").DisplayPath("game.json"), "/game.json");
    EXPECT_EQ(DirectorySource("mods/").DisplayPath("game.json"), "mods/game.json");
}

}  // namespace
}  // namespace yf::test
