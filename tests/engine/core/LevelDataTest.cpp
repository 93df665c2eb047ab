/*
 * Loads scenes and templates from JSON written to a temporary assets folder and checks the
 * resulting objects or the exact error text. A Probe component with a field of each supported kind
 * is registered by the fixture, and its OnCreate records what it saw, which shows that fields are
 * filled in before creation runs. Tests write the asset files first, then call Load, which turns a
 * LevelDataError into a string to compare. The rest covers templates, copies of live objects,
 * nesting limits and changing scenes at the end of a frame.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/LevelData.h"
#include "engine/core/Reflection.h"
#include "engine/core/Resources.h"
#include "support/EngineTest.h"
#include "support/TempAssets.h"

namespace {

using engine::Ref;
using engine::SceneObject;

// The gap in the values matters: Angry is second in the list but has the value 3, so taking the
// position for the value would be caught.
enum class Mood { Calm = 0, Angry = 3 };

struct Reward {
  int currency = 0;
  std::string unlock;
  // Reward is never added to the registry; its fields are reached through the description of the
  // vector that holds it.
  static void Describe(engine::TypeBuilder<Reward>& type) {
    type.Field("currency", &Reward::currency);
    type.Field("unlock", &Reward::unlock);
  }
};

class Probe : public engine::Component {
 public:
  // The defaults differ from the values the first test loads, so a field that was skipped shows up
  // as its default.
  int count = 7;
  int gears = 6;  // sizes an allocation, so bounded
  float speed = 1.5f;
  bool flag = false;
  std::string label = "none";
  engine::Vec3 offset{0, 0, 0};
  engine::Color tint = engine::Color::White();
  Mood mood = Mood::Calm;
  std::vector<int> numbers;
  std::vector<Reward> rewards;
  Ref<SceneObject> target;
  Ref<Probe> buddy;
  std::shared_ptr<const engine::Template> spawn;
  std::shared_ptr<const engine::TextAsset> names;
  // Stays -1 if OnCreate never ran, which no loaded count in these tests could be mistaken for.
  int countSeenAtCreation = -1;
  std::vector<float> recording;  // run-time state, not a described field

  static void Describe(engine::TypeBuilder<Probe>& type) {
    type.Field("count", &Probe::count);
    // The range is enforced on loading: 2147483647 is refused as outside 1..32 and not clamped.
    type.Field("gears", &Probe::gears, {1, 32});
    type.Field("speed", &Probe::speed);
    type.Field("flag", &Probe::flag);
    type.Field("label", &Probe::label);
    type.Field("offset", &Probe::offset);
    type.Field("tint", &Probe::tint);
    type.Field("mood", &Probe::mood);
    type.Field("numbers", &Probe::numbers);
    type.Field("rewards", &Probe::rewards);
    type.Field("target", &Probe::target);
    type.Field("buddy", &Probe::buddy);
    type.Field("spawn", &Probe::spawn);
    type.Field("names", &Probe::names);
  }

 protected:
  // Copies the field at the moment of creation, so a value assigned later cannot make the check
  // pass.
  void OnCreate() override { countSeenAtCreation = count; }
  void CopyStateFrom(const engine::Component& original) override {
    // The cast relies on the original being a Probe too. Described fields are copied without help
    // from this hook; it only carries over what Describe leaves out.
    recording = static_cast<const Probe&>(original).recording;
  }
};

using testing_support::TempAssets;

// The order of the bases matters: TempAssets comes first, so its folder exists when the
// constructor passes the path to EngineTest, and it is destroyed only after the engine.
class LevelDataTest : public TempAssets, public testing_support::EngineTest {
 protected:
  LevelDataTest() : EngineTest(dir.path().string()) {
    // Both names must be registered before a file is loaded, because the loader finds component
    // types and enum values by these strings.
    engine::Registry::Global().Add<Probe>("Probe");
    engine::Registry::Global().AddEnum<Mood>("Mood", {{"Calm", Mood::Calm}, {"Angry", Mood::Angry}});
  }

  // Loads a scene file and returns the error text, or "" when it loaded.
  std::string Load(const std::string& sceneJson) {
    // Each call overwrites the same scene file, which is why the expected messages all name
    // Level.json.
    Write("scenes/Level.json", sceneJson);
    try {
      engine().LoadScene("Level");
      return "";
    } catch (const engine::LevelDataError& e) {
      return e.what();
    }
  }
};

TEST_F(LevelDataTest, ReadsEveryKindOfFieldBeforeCreation) {
  // The text asset and the template are written before the scene, as its names and spawn fields
  // look them up while it loads.
  Write("resources/Names.txt", "Ann\nBo\n");
  Write("resources/Props/Cone.json", R"({"name": "Cone", "components": [{"type": "Probe", "count": 2}]})");
  // The Manager's buddy names an object that comes later in the file, so references can be
  // resolved only once the objects exist.
  ASSERT_EQ(Load(R"({"objects": [
    {"name": "Track", "children": [{"name": "Path", "position": [1, 2, 3], "rotation": [0, 90, 0]}]},
    {"name": "Manager", "tag": "GameController", "components": [{
      "type": "Probe", "count": 42, "speed": 3, "flag": true, "label": "hi", "offset": [1, 2, 3],
      "tint": "#ff000080", "mood": "Angry", "numbers": [1, 2, 3],
      "rewards": [{"currency": 500, "unlock": "car2"}, {"currency": 100}],
      "target": "Track/Path", "buddy": "Other", "spawn": "Props/Cone", "names": "Names"}]},
    {"name": "Other", "components": [{"type": "Probe"}]}
  ]})"), "");

  auto* probe = scene().Find("Manager")->GetComponent<Probe>();
  ASSERT_NE(probe, nullptr);
  EXPECT_EQ(probe->countSeenAtCreation, 42) << "fields are set before creation runs";
  EXPECT_EQ(probe->speed, 3.0f);
  EXPECT_TRUE(probe->flag);
  EXPECT_EQ(probe->label, "hi");
  EXPECT_EQ(probe->offset, engine::Vec3(1, 2, 3));
  // The last pair of hex digits is alpha: 0x80 is 128, or about 0.502 of 255.
  EXPECT_NEAR(probe->tint.a, 128 / 255.0f, 1e-6f);
  EXPECT_EQ(probe->mood, Mood::Angry);
  EXPECT_EQ(probe->numbers, (std::vector<int>{1, 2, 3}));
  ASSERT_EQ(probe->rewards.size(), 2u);
  EXPECT_EQ(probe->rewards[0].unlock, "car2");
  EXPECT_EQ(probe->rewards[1].currency, 100);
  EXPECT_EQ(probe->target.get(), scene().Find("Track/Path"));
  // The path alone names an object; since the field is a Ref to Probe, it ends up at that object's
  // Probe component.
  EXPECT_EQ(probe->buddy.get(), scene().Find("Other")->GetComponent<Probe>());
  ASSERT_TRUE(probe->names);
  EXPECT_EQ(probe->names->text(), "Ann\nBo\n");
  ASSERT_TRUE(probe->spawn);
  EXPECT_NEAR(glm::distance(probe->target->transform().forward(), engine::Vec3(1, 0, 0)), 0.0f, 1e-5f)
      << "yaw 90 turns forward to +x";
  EXPECT_EQ(engine().scene().name(), "Level");

  // The quaternion takes w first, so this is no rotation. The copy must see the template's count
  // of 2 at creation, not the default 7.
  SceneObject* copy = scene().Instantiate(*probe->spawn, {5, 0, 0}, engine::Quat(1, 0, 0, 0));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->name, "Cone(Clone)");
  EXPECT_EQ(copy->transform().position(), engine::Vec3(5, 0, 0));
  EXPECT_EQ(copy->GetComponent<Probe>()->countSeenAtCreation, 2);
}

TEST_F(LevelDataTest, TemplateInstancesTakeOverridesAndResolveTheirOwnPaths) {
  Write("resources/Bus.json", R"({"name": "Bus", "components": [{"type": "Probe", "target": "Wheels/FL"}],
    "children": [{"name": "Wheels", "children": [{"name": "FL", "components": [{"type": "Probe", "count": 1}]}]}]})");
  // An override key without a path means a component on the template's root, while
  // "Wheels/FL:Probe.count" walks down from that root first. The value for buddy has to start with
  // "Bus 1", the name the instance has in this scene.
  ASSERT_EQ(Load(R"({"objects": [
    {"name": "Start"},
    {"template": "Bus", "name": "Bus 1", "position": [0, 0, 10],
     "overrides": {"Probe.label": "mine", "Probe.buddy": "Bus 1/Wheels/FL", "Wheels/FL:Probe.count": 9}}
  ]})"), "");
  SceneObject* bus = scene().Find("Bus 1");
  ASSERT_NE(bus, nullptr);
  auto* probe = bus->GetComponent<Probe>();
  EXPECT_EQ(probe->label, "mine");
  EXPECT_EQ(probe->target.get(), bus->Find("Wheels/FL")) << "template paths start at the template's root";
  EXPECT_EQ(probe->buddy.get(), bus->Find("Wheels/FL")->GetComponent<Probe>()) << "override values use the scene's paths";
  // The template says 1 and the override 9, so seeing 9 at creation means overrides are applied
  // before OnCreate runs.
  EXPECT_EQ(bus->Find("Wheels/FL")->GetComponent<Probe>()->countSeenAtCreation, 9);
  EXPECT_EQ(bus->transform().position(), engine::Vec3(0, 0, 10));
}

// Every broken file names the file, the object path and the field, and loading stops.
TEST_F(LevelDataTest, BrokenFilesGiveOneClearError) {
  // This template nests itself, so loading it must end in an error and not recurse.
  Write("resources/Loop.json", R"({"name": "Loop", "children": [{"template": "Loop"}]})");
  struct Case {
    const char* json;
    std::string expected;
  };
  // Several numbers sit just past a limit. 1e999 is too big even for a double, so the parser
  // refuses it and gives a line and column; 1e39 fits a double but not a float, so the error can
  // name the object and field. 4294967303 is 2^32 + 7 and would pass as layer 7 if it were cut to
  // 32 bits before the check. An entry without a name is reported as 'Object', and an error inside
  // a template names the template's file.
  const Case cases[] = {
      {R"({"objects": [{"name": "A", "components": [{"type": "Probe", "cuont": 1}]}]})",
       "Level.json: object 'A': field 'cuont': unknown field of Probe"},
      {R"({"objects": [{"name": "A", "children": [{"name": "B", "components": [{"type": "Probe", "count": "x"}]}]}]})",
       "Level.json: object 'A/B': field 'count': expected a whole number, found \"x\""},
      {R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})",
       "Level.json: object 'A': field 'components[0]': unknown component type 'Nope'"},
      {R"({"objects": [{"name": "A", "components": [{"type": "Probe", "target": "Missing/Path"}]}]})",
       "Level.json: object 'A': field 'target': no object at path 'Missing/Path'"},
      {R"({"objects": [{"name": "A", "components": [{"type": "Probe", "mood": "Happy"}]}]})",
       "Level.json: object 'A': field 'mood': 'Happy' is not a Mood (one of Calm, Angry)"},
      {R"({"objects": [{"name": "A", "components": [{"type": "Probe", "rewards": [{"currncy": 1}]}]}]})",
       "Level.json: object 'A': field 'rewards[0].currncy': unknown field"},
      {R"({"objects": [{"name": "A", "positon": [0, 0, 0]}]})", "Level.json: object 'A': field 'positon': unknown key of an object entry"},
      {R"({"objects": [{"name": "A", "layer": "Lava"}]})", "Level.json: object 'A': field 'layer': no layer is named 'Lava'"},
      {R"({"objects": [{"template": "Missing"}]})", "Level.json: object 'Object': field 'template': template 'Missing' not found"},
      {R"({"objects": [{"template": "../../etc/passwd"}]})",
       "Level.json: object 'Object': field 'template': template '../../etc/passwd' not found"},
      {R"({"objects": [{"template": "Loop"}]})", "resources/Loop.json: object 'Loop': field 'template': template 'Loop' contains itself"},
      {"{\"objects\": [\n  {\"name\": \"A\",}\n]}", "Level.json: not valid JSON at line 2, column 16"},
      {"{\"objects\": [\n  {\"name\": \"A\", \"position\": [1e999, 0, 0]}\n]}",
       "Level.json: a number out of range at line 2, column 30"},
      {R"({"objects": [{"name": "A", "position": [1e39, 0, 0]}]})",
       "Level.json: object 'A': field 'position': value 1e+39 is beyond the range of a float"},
      {R"({"objects": [{"name": "A", "scale": [1e30, 1, 1]}]})",
       "Level.json: object 'A': field 'scale': value 1e+30 is outside -100000..100000"},
      {R"({"objects": [{"name": "A", "components": [{"type": "Probe", "speed": -1e39}]}]})",
       "Level.json: object 'A': field 'speed': value -1e+39 is beyond the range of a float"},
      {R"({"objects": [{"name": "A", "components": [{"type": "Probe", "gears": 2147483647}]}]})",
       "Level.json: object 'A': field 'gears': value 2147483647 is outside 1..32"},
      {R"({"objects": [{"name": "A", "layer": 4294967303}]})",
       "Level.json: object 'A': field 'layer': expected a layer name or a number 0..31"},
      {R"({"objects": [{"name": "A", "components": [{"type": "Probe", "names": "Names\u0000.txt"}]}]})",
       "Level.json: object 'A': field 'names': the asset name 'Names\\x00.txt' holds a NUL byte"},
      {R"({"objects": [{"template": "Bad"}]})",
       "resources/Bad.json: object 'Bad': field 'count': expected a whole number, found 1.5"},
      {R"({"objects": [{"name": "A", "components": [{"type": "Image", "sprite": "textures/none.png"}]}]})",
       "Level.json: object 'A': field 'sprite': no file 'textures/none.png' in the assets folder"},
      {R"({"objects": [{"name": "A", "components": [{"type": "Image", "sprite": "../Level.json"}]}]})",
       "Level.json: object 'A': field 'sprite': '../Level.json' is not a path inside the assets folder"},
  };
  // Has to be on disk before the loop, because one of the cases above uses it as a template.
  Write("resources/Bad.json", R"({"name": "Bad", "components": [{"type": "Probe", "count": 1.5}]})");
  for (const Case& c : cases) {
    // Cleared for each case, so a line logged by an earlier one cannot fail a later one.
    log.Clear();
    EXPECT_EQ(Load(c.json), c.expected) << c.json;
    // Loading must throw before the active scene is replaced; the fixture's own scene is still
    // there after each failure.
    EXPECT_EQ(scene().name(), "Test") << "a broken file leaves the active scene";
    EXPECT_TRUE(log.Lines().empty()) << "the error is the one message: " << c.json;
  }
}

// Nesting a hostile file can pile up stops before the stack does, and long values are cut in
// the message that quotes them.
TEST_F(LevelDataTest, DeepNestingAndHugeValuesGiveOneShortError) {
  auto repeat = [](const std::string& piece, int times) {
    std::string text;
    for (int k = 0; k < times; ++k) text += piece;
    return text;
  };
  std::string chain = R"({"objects": [)";
  // Each piece opens two JSON levels, an object and its children array, and is 27 characters long.
  // The 13-character start opens two as well, so 255 pieces reach level 512, and the next brace,
  // at 13 + 255 * 27 + 1 = 6899, is the one refused.
  for (int k = 0; k < 10000; ++k) chain += R"({"name": "N", "children": [)";
  chain += repeat("]}", 10000) + "]}";
  // Here the value itself nests. Five levels are open after the first 69 characters, so 507
  // brackets still fit and the 508th fails at column 577.
  const std::string deepField = R"({"objects": [{"name": "A", "components": [{"type": "Probe", "count": )" +
                                repeat("[", 100000) + repeat("]", 100000) + "}]}]}";
  // 10 << 20 is 10485760 characters; the message reports two more because it counts the quotes
  // around the value.
  const std::string hugeName(10 << 20, 'x');
  const std::string hugeValue =
      R"({"objects": [{"name": "A", "components": [{"type": "Probe", "count": ")" + hugeName + R"("}]}]})";

  EXPECT_EQ(Load(chain), "Level.json: nested deeper than 512 levels at line 1, column 6899");
  EXPECT_EQ(Load(deepField), "Level.json: nested deeper than 512 levels at line 1, column 577");
  const std::string error = Load(hugeValue);
  EXPECT_TRUE(error.starts_with("Level.json: object 'A': field 'count': expected a whole number, found \"xxx")) << error;
  EXPECT_TRUE(error.ends_with("xx\" (10485762 bytes)")) << error;
  // The bound shows that the ten-megabyte value was cut and not copied whole into the message.
  EXPECT_LT(error.size(), 200u);

  std::string objects = R"({"objects": [)";
  // 200 objects make 402 JSON levels, below the parser's limit of 512, so this reaches the
  // separate limit of 128 on nested objects.
  for (int k = 0; k < 200; ++k) objects += R"({"name": "N", "children": [)";
  objects += repeat("]}", 200) + "]}";
  const std::string objectError = Load(objects);
  EXPECT_TRUE(objectError.starts_with("Level.json: object 'N/N/N/")) << objectError;
  EXPECT_TRUE(objectError.ends_with("N/N': field 'children': objects nest deeper than 128 levels")) << objectError;
  EXPECT_EQ(scene().name(), "Test");
}

// A template is checked whole when it first loads, its values too, so a broken one is refused
// there with its own message instead of spawning nothing later.
TEST_F(LevelDataTest, ATemplateWithABrokenValueIsRefusedWhenItLoads) {
  Write("resources/Bad.json", R"({"name": "Bad", "components": [{"type": "Probe", "count": 1.5}]})");
  // The loop runs through two files: Outer nests Inner, and Inner names Outer both as a child and
  // in its spawn field. Checking a template follows such names, so it must notice when it comes
  // back to one already being loaded.
  Write("resources/Outer.json", R"({"name": "Outer", "children": [{"template": "Inner"}]})");
  Write("resources/Inner.json", R"({"name": "Inner", "components": [{"type": "Probe", "spawn": "Outer"}],
                                    "children": [{"template": "Outer"}]})");
  const char* bad = "resources/Bad.json: object 'Bad': field 'count': expected a whole number, found 1.5";
  EXPECT_EQ(engine::Template::Load("Bad"), nullptr);
  // Load returns null and logs the reason, while LoadOrError hands the same text to the caller.
  // The string is reused below, so each failure must replace it and not add to it.
  EXPECT_EQ(log.Count(engine::LogLevel::Error, bad), 1);
  std::string error;
  EXPECT_EQ(engine::Template::LoadOrError("Bad", error), nullptr);
  EXPECT_EQ(error, bad);
  EXPECT_EQ(engine::Template::LoadOrError("Outer", error), nullptr);
  EXPECT_EQ(error, "resources/Inner.json: object 'Outer': field 'template': template 'Inner' contains itself");
  // A name that leads out of the resources folder is refused like a missing template.
  EXPECT_EQ(engine::Template::Load("../outside"), nullptr);
  RunFrames(1);
  EXPECT_EQ(scene().FindComponent<Probe>(), nullptr) << "checking a template runs none of its hooks";
}

TEST_F(LevelDataTest, ACopyOfALiveObjectKeepsFieldsStateAndRemapsInnerReferences) {
  // The bus points at its own wheel twice, once as an object and once as a component, and the
  // wheel points at something outside the bus. That covers both kinds of reference that are
  // redirected and one that is not.
  ASSERT_EQ(Load(R"({"objects": [
    {"name": "Finish"},
    {"name": "Bus", "layer": 0, "components": [{"type": "Probe", "count": 3, "target": "Bus/Wheel", "buddy": "Bus/Wheel"}],
     "children": [{"name": "Wheel", "components": [{"type": "Probe", "target": "Finish"}]}]}
  ]})"), "");
  SceneObject* bus = scene().Find("Bus");
  auto* original = bus->GetComponent<Probe>();
  // The file said 3, so finding 11 in the copy shows that the live object was read, not the data
  // it was loaded from.
  original->count = 11;  // changed at run time: the copy takes the current value
  original->recording = {1, 2, 3};

  SceneObject* ghost = scene().Instantiate(*bus, {0, 0, 0}, engine::Quat(1, 0, 0, 0));
  ASSERT_NE(ghost, nullptr);
  EXPECT_EQ(ghost->name, "Bus(Clone)");
  auto* copy = ghost->GetComponent<Probe>();
  // The copied fields, too, are in place before the copy's OnCreate runs.
  EXPECT_EQ(copy->countSeenAtCreation, 11);
  EXPECT_EQ(copy->recording, (std::vector<float>{1, 2, 3}));
  // The path from the file is not looked up again, which would lead back to the original's wheel;
  // the reference follows the object it pointed at into the copy.
  EXPECT_EQ(copy->target.get(), ghost->Find("Wheel")) << "a reference into the subtree leads into the copy";
  EXPECT_EQ(copy->buddy.get(), ghost->Find("Wheel")->GetComponent<Probe>());
  EXPECT_EQ(ghost->Find("Wheel")->GetComponent<Probe>()->target.get(), scene().Find("Finish"))
      << "a reference outside stays";
}

TEST_F(LevelDataTest, ScenesLoadByBuildIndexAtTheEndOfTheFrameAndKeptObjectsMoveOver) {
  Write("project.json", R"({"buildScenes": ["Menu", "Race"], "layers": ["Default", "Ground"]})");
  Write("scenes/Menu.json", R"({"objects": [{"name": "MenuThing"}]})");
  Write("scenes/Race.json", R"({"objects": [{"name": "Track", "layer": "Ground"}]})");
  // The project file must be loaded before a scene is asked for by number: it supplies the list in
  // which 0 is Menu and 1 is Race, as well as the layer names.
  engine().resources().LoadProjectFile();
  // Called on the engine, loading takes effect at once; through Scenes::Load below it is only
  // requested, and the frame in progress finishes in the old scene.
  engine().LoadScene(0);
  EXPECT_EQ(scene().name(), "Menu");
  EXPECT_EQ(scene().buildIndex(), 0);

  SceneObject* music = Create("Music");
  auto* probe = music->AddComponent<Probe>();
  engine::Scenes::KeepOnLoad(music);
  engine::Scenes::Load(1);
  EXPECT_EQ(engine::Scenes::ActiveName(), "Menu") << "loading waits for the end of the frame";
  RunFrames(1);
  EXPECT_EQ(engine::Scenes::ActiveName(), "Race");
  EXPECT_EQ(scene().Find("MenuThing"), nullptr);
  // Comparing pointers shows that the kept object itself moved to the new scene with its
  // component, and was not rebuilt there. MenuThing was not kept and is gone.
  EXPECT_EQ(scene().Find("Music"), music);
  EXPECT_EQ(scene().FindComponent<Probe>(), probe);
  // The layer name is stored as its position in the project's list, where Ground is second and so
  // 1.
  EXPECT_EQ(scene().Find("Track")->layer, 1);
}

}  // namespace
