/*
 * Drives animators through controllers built in code or read from content, steps the engine's
 * frames, and checks which state a layer plays and how far it has got. The fixture holds a scene
 * context, made afresh for each test, and the tests hang animators on new objects in it. A
 * controller arrives through SetController, through the controller field or with loaded content.
 * Bools and triggers act when a frame next runs, while Play changes the state at once, so a test
 * sets its inputs, steps, and then reads the state.
 */
#include <cmath>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "SceneTestContext.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/anim/Animator.h"
#include "platform/content/ContentLibrary.h"
#include "platform/content/MemorySource.h"
#include "platform/content/SettingOverrides.h"
#include "platform/engine/EngineTypes.h"
#include "platform/scene/CodeTemplate.h"

namespace yf::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// The fields are parameter, wanted value and trigger. The empty trigger makes this a condition on
// a bool; with both names empty a condition counts as a problem and does not hold.
AnimatorCondition Is(const char* parameter, bool value) { return {parameter, value, ""}; }
AnimatorCondition Fired(const char* trigger) { return {"", true, trigger}; }

// The soldier's controller, behind a first layer that lacks "Walk" so lookups must search.
AnimatorController SoldierController() {
    AnimatorController c;
    // With no default state named, the layer plays its first state, Blink, and with no transitions
    // it stays there. A change seen in layer 0 would mean that a call reached the wrong layer.
    AnimatorLayer face{"Face", {{"Blink", 0.5f, true}}, "", {}};
    AnimatorLayer base;
    base.name = "Base";
    // Each state is a name, a length in seconds and whether it loops. Walk stands before the
    // default Idle, so a default that was honoured can be told from the fallback to the first
    // state.
    base.states = {{"Walk", 1.0f, true}, {"Idle", 2.0f, true}, {"Fire", 0.5f, true}, {"Death", 1.0f, false}};
    base.defaultState = "Idle";
    // Each row is from, to, conditions, exit time and offset. "Any" is not a state here: it
    // matches whichever state is playing. An exit time of 0 lets a transition fire as soon as its
    // conditions hold.
    base.transitions = {
        {"Any", "Death", {Fired("Dead")}, 0, 0},
        {"Idle", "Walk", {Is("IsMoving", true)}, 0, 0},
        {"Walk", "Idle", {Is("IsMoving", false)}, 0, 0},
        {"Idle", "Fire", {Is("IsFiring", true)}, 0, 0},
        {"Walk", "Fire", {Is("IsFiring", true)}, 0, 0},
        {"Fire", "Idle", {Is("IsFiring", false)}, 0, 0},
    };
    // This order fixes the indices: Face is 0 and Base is 1. Base() and the edits of layers[1]
    // further down depend on it.
    c.layers = {face, base};
    c.parameters = {{"IsMoving", false}, {"IsFiring", false}};
    c.triggers = {"Dead"};
    return c;
}

class AnimatorTest : public ::testing::Test {
protected:
    // Each call makes another object with its own animator in the same scene, so one test can hold
    // several soldiers side by side.
    Animator& Soldier() {
        Animator& a = ctx.Make("Soldier").AddComponent<Animator>();
        a.SetController(SoldierController());
        return a;
    }
    std::string Base(const Animator& a) { return a.currentState(1).name; }
    SceneTestContext ctx;
};

TEST_F(AnimatorTest, PlayFindsTheLayerThatHoldsTheStateAndStartsAtTheNormalisedTime) {
    Animator& a = Soldier();
    EXPECT_EQ(Base(a), "Idle") << "the default state";
    a.SetBool("IsMoving", true);  // else Walk gives way to Idle in the next frame
    // Layer -1 searches all layers for the state. Walk sits in layer 1, so a search that stopped
    // at layer 0 would not find it.
    a.Play("Walk", -1, 0.25f);
    EXPECT_EQ(a.currentState(0).name, "Blink") << "the other layer is untouched";
    AnimatorStateInfo walk = a.currentState(1);
    EXPECT_EQ(walk.name, "Walk");
    EXPECT_FLOAT_EQ(walk.normalizedTime, 0.25f);

    // Walk lasts 1 s, so half a second adds 0.5: 0.25 becomes 0.75, and the next step reaches
    // 1.25, which wraps to 0.25.
    ctx.Step(0.5);
    EXPECT_NEAR(a.currentState(1).normalizedTime, 0.75f, 1e-4f);
    ctx.Step(0.5);
    EXPECT_NEAR(a.currentState(1).normalizedTime, 0.25f, 1e-4f) << "a loop wraps";

    // A given layer is taken literally. Had the search gone on to layer 1, Walk would have
    // restarted at 0.5 instead of staying at 0.25.
    a.Play("Walk", 0, 0.5f);
    EXPECT_NEAR(a.currentState(1).normalizedTime, 0.25f, 1e-4f) << "layer 0 has no Walk: ignored";
}

TEST_F(AnimatorTest, BoolParametersDriveTransitionsOnePerFrame) {
    Animator& a = Soldier();
    a.SetBool("IsMoving", true);
    EXPECT_TRUE(a.GetBool("IsMoving"));
    // The time is still 0 after the frame that fires the transition, so that frame does not also
    // advance the state it enters.
    ctx.StepFrames(1);
    EXPECT_EQ(Base(a), "Walk");
    EXPECT_FLOAT_EQ(a.currentState(1).normalizedTime, 0) << "a transition enters at its offset";

    a.SetBool("IsFiring", true);
    ctx.StepFrames(1);
    EXPECT_EQ(Base(a), "Fire");
    // Fire leads back to Idle, and Idle's own condition for Walk already holds. Idle is seen for
    // one frame because a layer takes a single transition per frame; chained transitions would
    // show Walk here.
    a.SetBool("IsFiring", false);
    ctx.StepFrames(1);
    EXPECT_EQ(Base(a), "Idle");
    ctx.StepFrames(1);
    EXPECT_EQ(Base(a), "Walk") << "IsMoving is still true";
}

TEST_F(AnimatorTest, ATriggerFiresOnceAndIsConsumed) {
    Animator& a = Soldier();
    // Idle to Fire now holds as well, so in the same frame the trigger has to win over a
    // transition that is also ready.
    a.SetBool("IsFiring", true);
    a.SetTrigger("Dead");
    ctx.StepFrames(1);
    EXPECT_EQ(Base(a), "Death") << "Any transitions are tried first";
    EXPECT_FALSE(a.IsTriggerSet("Dead"));

    // Death lasts 1 s and does not loop, so after 2 s its time stops at 1 instead of wrapping. No
    // transition leads out of it, which is why Play is needed below to leave it.
    ctx.Step(2);
    EXPECT_EQ(Base(a), "Death");
    EXPECT_FLOAT_EQ(a.currentState(1).normalizedTime, 1) << "a clip that does not loop holds its end";

    a.Play("Idle");
    // Without this, Idle would pass to Fire in the next frame, and the check for a spent trigger
    // would fail for another reason.
    a.SetBool("IsFiring", false);
    ctx.StepFrames(2);
    EXPECT_EQ(Base(a), "Idle") << "the consumed trigger does not fire again";

    // Set and reset with no frame between them, so no transition gets to see the trigger.
    a.SetTrigger("Dead");
    a.ResetTrigger("Dead");
    ctx.StepFrames(1);
    EXPECT_EQ(Base(a), "Idle");
}

TEST_F(AnimatorTest, ExitTimeHoldsATransitionUntilTheStateHasPlayedThatFar) {
    AnimatorController c;
    AnimatorLayer layer;
    layer.states = {{"Fire", 0.5f, false}, {"Idle", 1.0f, true}};
    // No conditions: the exit time of 1.0, a full play of Fire, is all that holds it back, and
    // Idle is entered at its middle.
    layer.transitions = {{"Fire", "Idle", {}, 1.0f, 0.5f}};
    c.layers = {layer};
    Animator& a = ctx.Make("Gun").AddComponent<Animator>();
    a.SetController(c);
    // 0.4 s of a 0.5 s clip is 0.8, short of the exit time 1.0.
    ctx.Step(0.4);
    EXPECT_EQ(a.currentState().name, "Fire");
    ctx.Step(0.15);
    EXPECT_EQ(a.currentState().name, "Idle");
    // Entered at 0.5 when the clip ended (0.5 s), then played on for 0.05 s.
    EXPECT_NEAR(a.currentState().normalizedTime, 0.55f, 1e-3f);
}

// Frames in which nothing could fire are not searched again; each of these changes must end that.
TEST_F(AnimatorTest, ALayerThatFoundNothingToFireHearsEveryLaterChange) {
    AnimatorController c;
    AnimatorLayer layer;
    // Each state lasts 1 s, so normalised time and seconds are the same number in the steps below.
    layer.states = {{"Idle", 1.0f, true}, {"Aim", 1.0f, true}, {"Fire", 1.0f, true}, {"Reload", 1.0f, false}};
    layer.transitions = {
        {"Any", "Reload", {Fired("Empty")}, 0, 0},
        {"Idle", "Aim", {Is("Ready", true)}, 2.5f, 0},  // a held condition, then an exit time
        {"Fire", "Idle", {}, 0.5f, 0},
        {"Reload", "Idle", {}, 1.0f, 0},
    };
    c.layers = {layer};
    c.parameters = {{"Ready", false}};
    c.triggers = {"Empty"};
    Animator& a = ctx.Make("Gun").AddComponent<Animator>();
    a.SetController(c);

    ctx.Step(1.0);
    a.SetBool("Ready", true);
    // 2.4 s have now passed in Idle, just under the exit time of 2.5. An exit time above 1 counts
    // whole plays of a loop, so the wraps must not reset what it is measured against.
    ctx.Step(1.4);
    EXPECT_EQ(a.currentState().name, "Idle") << "the exit time is not reached";
    // 2.6 s in total, past 2.5, with Ready still true.
    ctx.Step(0.2);
    EXPECT_EQ(a.currentState().name, "Aim") << "the bool set while quiet, then the exit time";

    // Only the "Any" row could leave Aim, and its trigger is not set, so the layer goes quiet
    // again before Play. Fire then needs 0.5 s and gets 0.6 s.
    ctx.Step(1.0);
    a.Play("Fire");
    ctx.Step(0.6);
    EXPECT_EQ(a.currentState().name, "Idle") << "a state played while quiet searches its own transitions";

    // Idle has played about 1.1 s by the end of this step. Ready is still true, but the exit time
    // of 2.5 keeps Aim away, so the trigger is what ends the quiet.
    ctx.Step(1.0);
    a.SetTrigger("Empty");
    ctx.StepFrames(1);
    EXPECT_EQ(a.currentState().name, "Reload") << "a trigger set while quiet";
}

// A quiet layer in a loop only moves its time; what it moves by must follow the state played.
TEST_F(AnimatorTest, AQuietLoopTakesTheLengthAndSpeedOfWhatPlaysNow) {
    AnimatorController c;
    AnimatorLayer layer;
    layer.states = {{"Walk", 1.0f, true}, {"Idle", 2.0f, true}};
    c.layers = {layer};
    Animator& a = ctx.Make("Soldier").AddComponent<Animator>();
    a.SetController(c);
    ctx.Step(0.5);
    // Play starts Idle at 0, and 0.5 s of its 2 s is 0.25. If Walk's length of 1 s were still in
    // use, the result would be 0.5.
    a.Play("Idle");
    ctx.Step(0.5);
    EXPECT_NEAR(a.currentState().normalizedTime, 0.25f, 1e-4f) << "Idle lasts two seconds";
    // The speed is a plain field, so no call announces the change. 0.5 s at double speed is 1 s of
    // a 2 s clip, which adds 0.5 to 0.25.
    a.speed = 2;
    ctx.Step(0.5);
    EXPECT_NEAR(a.currentState().normalizedTime, 0.75f, 1e-4f);
}

TEST_F(AnimatorTest, UnknownNamesAreNamedAsProblemsAndChangeNothing) {
    AnimatorController c = SoldierController();
    // Transitions that name what the controller lacks are dropped or never hold.
    c.layers[1].transitions.push_back({"Idle", "Nowhere", {}, 0, 0});
    c.layers[1].transitions.push_back({"Nowhere", "Walk", {}, 0, 0});
    c.layers[1].transitions.push_back({"Idle", "Walk", {Is("IsFlying", true)}, 0, 0});
    c.layers[1].transitions.push_back({"Idle", "Walk", {AnimatorCondition{}}, 0, 0});
    c.layers[1].defaultState = "Nowhere";
    // The default state is reported first, then the transitions in list order. The unchanged
    // controller passes, so an empty default and "Any" as a source are not problems.
    EXPECT_THAT(c.Problems(), ElementsAre(HasSubstr("default state 'Nowhere'"), HasSubstr("'to' names no state"),
                                          HasSubstr("'from' names no state"), HasSubstr("parameter 'IsFlying'"),
                                          HasSubstr("neither a parameter nor a trigger")));
    EXPECT_TRUE(SoldierController().Problems().empty());
    Animator& a = ctx.Make("Soldier").AddComponent<Animator>();
    a.SetController(c);
    EXPECT_EQ(Base(a), "Walk") << "an unknown default falls back to the first state";
    // Back to Idle, where two of the added transitions start, so the three frames below give them
    // the chance to fire.
    a.Play("Idle");

    // Each call names something the controller lacks: a state, a layer, a parameter and a trigger.
    // Setting IsFlying must not create it, or the added Idle to Walk transition would hold.
    a.Play("Swim");
    a.Play("Idle", 9);
    a.SetBool("IsFlying", true);
    a.SetTrigger("Jump");
    a.ResetTrigger("Jump");
    ctx.StepFrames(3);
    EXPECT_EQ(Base(a), "Idle");
    EXPECT_FALSE(a.GetBool("IsFlying"));
    EXPECT_FALSE(a.HasState("Swim"));
    EXPECT_TRUE(a.HasState("Blink"));
    EXPECT_EQ(a.currentState(-1).name, "");
    EXPECT_EQ(a.currentState(5).name, "");

    // An animator without a controller has no layers, yet it must still take Play and a frame and
    // report an empty state name.
    Animator& empty = ctx.Make("Empty").AddComponent<Animator>();
    empty.Play("Walk");
    ctx.StepFrames(1);
    EXPECT_EQ(empty.currentState().name, "");
}

// Animators given equal settings share what the settings make; each keeps its own parameters and
// states, and a controller that differs in any detail, a float's sign bit included, gets its own.
TEST_F(AnimatorTest, EqualSettingsShareTheirPlanAndAnyDifferenceMakesItsOwn) {
    Animator& first = Soldier();
    Animator& second = Soldier();
    first.SetBool("IsMoving", true);
    ctx.StepFrames(1);
    EXPECT_EQ(Base(first), "Walk");
    EXPECT_EQ(Base(second), "Idle") << "parameters are each animator's own";
    EXPECT_FALSE(second.GetBool("IsMoving"));

    // One edit to the soldier's controller, and a check that can only pass if the edit reached the
    // animator. The lambdas capture nothing, so they convert to plain function pointers, and the
    // context is passed in.
    struct Case {
        const char* what;
        void (*edit)(AnimatorController&);
        void (*expect)(Animator&, SceneTestContext&);
    };
    const Case cases[] = {
        {"a state's length",
         [](AnimatorController& c) { c.layers[1].states[1].length = 4.0f; },
         [](Animator& a, SceneTestContext& ctx) {
             // 1 s of 4 s is 0.25; sharing the plan with Idle's usual 2 s would give 0.5.
             ctx.Step(1.0);
             EXPECT_NEAR(a.currentState(1).normalizedTime, 0.25f, 1e-4f);
         }},
        {"the default state",
         [](AnimatorController& c) { c.layers[1].defaultState = "Walk"; },
         [](Animator& a, SceneTestContext&) { EXPECT_EQ(a.currentState(1).name, "Walk"); }},
        {"a condition's value",
         [](AnimatorController& c) { c.layers[1].transitions[1].conditions[0].equals = false; },
         [](Animator& a, SceneTestContext& ctx) {
             // IsMoving starts false, so the edited Idle to Walk transition fires in the first
             // frame.
             ctx.StepFrames(1);
             EXPECT_EQ(a.currentState(1).name, "Walk");
         }},
        {"an offset of -0",
         [](AnimatorController& c) { c.layers[1].transitions[0].offset = -0.0f; },
         [](Animator& a, SceneTestContext& ctx) {
             // -0 compares equal to 0, so settings compared with == would share the wrong plan.
             // Only the sign of the time at which Death is entered tells the two apart.
             a.SetTrigger("Dead");
             ctx.StepFrames(1);
             AnimatorStateInfo s = a.currentState(1);
             EXPECT_EQ(s.name, "Death");
             EXPECT_TRUE(std::signbit(s.normalizedTime));
         }},
        {"a trigger's name",
         [](AnimatorController& c) { c.triggers[0] = "Gone"; },
         [](Animator& a, SceneTestContext&) {
             // The controller now declares "Gone", so "Dead" is unknown and setting it does
             // nothing, although the transition to Death still names it.
             a.SetTrigger("Dead");
             EXPECT_FALSE(a.IsTriggerSet("Dead"));
             EXPECT_TRUE(a.HasState("Death"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AnimatorController controller = SoldierController();
        c.edit(controller);
        Animator& a = ctx.Make("Variant").AddComponent<Animator>();
        a.SetController(controller);
        c.expect(a, ctx);
        // The base settings still make the base behaviour after a variant was made.
        Animator& base = Soldier();
        EXPECT_EQ(Base(base), "Idle");
        base.SetTrigger("Dead");
        EXPECT_TRUE(base.IsTriggerSet("Dead"));
    }
}

// A sibling created before the animator plays from its own Awake, as the soldier does.
class PlaysOnAwake : public Component {
    YF_COMPONENT(PlaysOnAwake)
public:
    void Awake() override { gameObject().GetComponent<Animator>()->Play("Walk", -1, 0.5f); }
};

TEST_F(AnimatorTest, ASiblingMayPlayBeforeTheAnimatorsOwnAwake) {
    TemplateRef tpl = CodeTemplate::Make("Soldier", [](Scene& s, GameObject* parent) -> GameObject& {
        GameObject& o = s.CreateObject("Soldier", parent);
        // Attached first, so its Awake comes before the animator's. Both are on the object by
        // then, which lets GetComponent find the animator.
        o.Attach(std::make_unique<PlaysOnAwake>());
        auto& a = static_cast<Animator&>(o.Attach(std::make_unique<Animator>()));
        // Only the field is filled and SetController is not called, so Play must work from the
        // field before the animator has awoken.
        a.controller = SoldierController();
        return o;
    });
    GameObject& o = ctx.scene().Clone(tpl, {}, Quaternion::identity());
    // Read without stepping a frame: the animator's Awake, coming after Play, must not put Walk
    // back to the default Idle.
    AnimatorStateInfo s = o.GetComponent<Animator>()->currentState(1);
    EXPECT_EQ(s.name, "Walk");
    EXPECT_FLOAT_EQ(s.normalizedTime, 0.5f);
}

// The controller as content writes it, through the content reader's nested records.
const char* kSoldierJson = R"({"objects": [{"name": "Soldier", "components": [{
  "type": "Animator",
  "layers": [{
    "name": "Base", "defaultState": "Idle",
    "states": [{"name": "Walk", "length": 1.0}, {"name": "Idle", "length": 2.0},
               {"name": "Death", "length": 1.2, "loop": false}],
    "transitions": [
      {"from": "Any", "to": "Death", "conditions": [{"trigger": "TRIGGER"}]},
      {"from": "Idle", "to": "Walk", "conditions": [{"parameter": "IsMoving", "equals": true}]}
    ]}],
  "parameters": [{"name": "IsMoving", "value": true}, {"name": "IsFiring"}],
  "triggers": ["Dead"]
}]}]})";

TEST_F(AnimatorTest, ContentFillsTheControllerAndNamesItsProblems) {
    auto load = [](const std::string& trigger, std::vector<ContentError>& errors) {
        std::string scene = kSoldierJson;
        // Puts the trigger name in place of the seven letters of the placeholder, so one text
        // serves both the valid and the faulty load.
        scene.replace(scene.find("TRIGGER"), 7, trigger);
        MemorySource files("content", {{"game.json", R"({"scenes": ["Main"]})"}, {"scenes/Main.json", scene}});
        ComponentRegistry registry;
        RegisterEngineTypes(registry);
        return ContentLibrary::Load(files, registry, errors);
    };
    std::vector<ContentError> errors;
    auto library = load("Dead", errors);
    ASSERT_TRUE(library) << errors.front().ToString();
    library->InstallInto(ctx.engine);
    ctx.engine.LoadSceneNow(0);
    Animator* a = ctx.scene().FindByName("Soldier")->GetComponent<Animator>();
    EXPECT_EQ(a->currentState().name, "Idle");
    ctx.StepFrames(1);
    EXPECT_EQ(a->currentState().name, "Walk") << "IsMoving defaults to true";
    a->SetTrigger("Dead");
    ctx.StepFrames(1);
    EXPECT_EQ(a->currentState().name, "Death");

    errors.clear();
    // In content an undeclared trigger refuses the whole load, whereas SetController accepts a
    // controller with problems and plays what it can.
    EXPECT_FALSE(load("Dying", errors));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_THAT(errors[0].ToString(), HasSubstr("unknown trigger 'Dying'"));
}

// Every build applies the kept controller: from the record the first time, from what that kept
// later. A run's override changes a copy of the record, which must not bring the kept one along.
TEST_F(AnimatorTest, EveryBuildGetsTheContentsControllerAndARunsOverrideTakesOver) {
    std::string scene = kSoldierJson;
    scene.replace(scene.find("TRIGGER"), 7, "Dead");
    std::string tpl = scene;
    // Turns the scene text into a template: the 13 characters that open the object list become a
    // root, and the last "]}" loses its bracket. It takes rfind because the component list ends
    // with the same two characters.
    tpl.replace(tpl.find(R"({"objects": [)"), 13, R"({"root": )");
    tpl.replace(tpl.rfind("]}"), 2, "}");
    MemorySource files("content", {{"game.json", R"({"scenes": ["Main"]})"},
                                   {"scenes/Main.json", scene},
                                   {"templates/Soldier.json", tpl}});
    ComponentRegistry registry;
    RegisterEngineTypes(registry);
    std::vector<ContentError> errors;
    auto library = ContentLibrary::Load(files, registry, errors);
    ASSERT_TRUE(library) << errors.front().ToString();
    library->InstallInto(ctx.engine);

    // Called before any frame has run, so Idle is still current though IsMoving is true. The
    // counts of layers and triggers would grow if a later build added to the controller instead of
    // replacing it.
    auto expectContents = [](const Animator& a, float speed) {
        EXPECT_EQ(a.controller.layers.size(), 1u);
        EXPECT_EQ(a.layerCount(), 1);
        EXPECT_EQ(a.currentState().name, "Idle");
        EXPECT_TRUE(a.GetBool("IsMoving"));
        EXPECT_TRUE(a.HasState("Death"));
        EXPECT_EQ(a.controller.triggers, std::vector<std::string>{"Dead"});
        EXPECT_EQ(a.speed, speed);
    };
    for (int clone = 0; clone < 3; ++clone) {
        SCOPED_TRACE("clone " + std::to_string(clone));
        GameObject& o = ctx.scene().Clone(library->FindTemplate("Soldier"), {}, Quaternion::identity());
        expectContents(*o.GetComponent<Animator>(), 1.0f);
    }
    for (int load = 0; load < 4; ++load) {
        SCOPED_TRACE("load " + std::to_string(load));
        // Set once, before the third load, and expected in the fourth too, so the override lasts
        // across scene loads. It changes the speed alone; the controller must still arrive whole.
        if (load == 2) ctx.engine.runState().Get<SettingOverrides>().Set(0, "Animator", "speed", 3.0f);
        ctx.engine.LoadSceneNow(0);
        expectContents(*ctx.scene().FindByName("Soldier")->GetComponent<Animator>(), load < 2 ? 1.0f : 3.0f);
    }
}

}  // namespace
}  // namespace yf::test
