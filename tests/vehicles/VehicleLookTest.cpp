/*
 * Checks how a bus shows its chosen body colour and rims. Index 0 is the factory look, drawn as
 * one whole mesh; a chosen colour or rim switches on separate paint panels or rims and swaps the
 * body or wheels for bare meshes. The stored choice is applied during the first frame after
 * spawning, so tests write the preferences, spawn, run a frame and then compare materials and
 * meshes. Most comparisons are by pointer, which also shows whether a material is still the shared
 * one.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "engine/core/Resources.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "race/RaceManager.h"
#include "race/Statistics.h"
#include "support/GameTest.h"
#include "vehicles/VehicleLook.h"

namespace {

class VehicleLookTest : public testing_support::GameTest {
 protected:
  // Returns null when the template is unknown, so callers assert on the result. No frame has run
  // yet, so the bus still has its look from the template.
  engine::SceneObject* Spawn(const std::string& name) {
    auto bus = engine::Template::Load(name);
    if (!bus) return nullptr;
    return scene().Instantiate(*bus, engine::Vec3(0), engine::Quat(1, 0, 0, 0));
  }
  // Returns null if the part or its renderer does not exist. Parts that are switched off are found
  // too, which lets the tests read the factory paint from a hidden panel.
  static const engine::Material* Worn(const engine::SceneObject& bus, const std::string& part) {
    const engine::SceneObject* object = bus.Find(part);
    const auto* renderer = object ? object->GetComponent<engine::MeshRenderer>() : nullptr;
    return renderer ? renderer->sharedMaterial() : nullptr;
  }
  // The captured lines of one level that mention `about`, one a line.
  std::string Lines(engine::LogLevel level, std::string_view about = "") const {
    std::string text;
    for (const engine::LogLine& line : log.Lines()) {
      if (line.level == level && line.text.find(about) != std::string::npos) text += line.text + "\n";
    }
    return text;
  }
  // The counterpart of Worn for meshes, with the same null result for a missing part.
  static const engine::Mesh* Drawn(const engine::SceneObject& bus, const std::string& part) {
    const engine::SceneObject* object = bus.Find(part);
    const auto* filter = object ? object->GetComponent<engine::MeshFilter>() : nullptr;
    return filter ? filter->mesh.get() : nullptr;
  }
};

// These are template names. The preference keys use the shown name instead, with its space, as in
// "City Bus" or "Double Decker".
const char* const kBuses[] = {"CityBus", "Coach", "SchoolBus", "DoubleDecker", "Minibus"};
const char* const kWheels[] = {"FL", "FR", "RL", "RR"};

TEST_F(VehicleLookTest, EveryBusOffersItsFactoryLookFirstThenTheSameColoursAndRims) {
  // -1 means not read yet: the first bus sets both counts and the other fourteen must match them.
  int colours = -1, rims = -1;
  for (const char* folder : {"PlayerVehicles/", "Opponents/", "DisplayVehicles/"}) {
    for (const char* name : kBuses) {
      SCOPED_TRACE(std::string(folder) + name);
      engine::SceneObject* bus = Spawn(std::string(folder) + name);
      ASSERT_TRUE(bus);
      const auto* look = bus->GetComponent<VehicleLook>();
      ASSERT_TRUE(look);
      // Not every folder's buses need to carry Statistics, so the names are compared only where
      // there is one.
      if (const auto* stats = bus->GetComponent<Statistics>()) {
        EXPECT_EQ(look->vehicleName, stats->racerDetails.vehicleName) << "the keys use the shown name";
      }
      EXPECT_GE(look->BodyColorCount(), 6);
      EXPECT_GE(look->RimCount(), 4);
      // The comma joins both assignments into one statement, so the if governs the two together.
      if (colours < 0) colours = look->BodyColorCount(), rims = look->RimCount();
      EXPECT_EQ(look->BodyColorCount(), colours) << "a colour keeps its number from bus to bus";
      EXPECT_EQ(look->RimCount(), rims);
      EXPECT_EQ(look->BodyColorSwatch(0), Worn(*bus, "Paint")->color) << "colour 0 is the factory paint";
      EXPECT_EQ(look->rims[0].mesh.get(), Drawn(*bus, "Wheels/FL/Rim")) << "rim 0 is the factory rim";
      ASSERT_EQ(look->paintParts.size(), 1u);
      EXPECT_TRUE(look->paintParts[0]);
      ASSERT_EQ(look->rimParts.size(), 4u);
      for (const auto& part : look->rimParts) EXPECT_TRUE(part);
      ASSERT_TRUE(look->bodyPart && look->bareBody && look->bareWheel);
      ASSERT_EQ(look->wheelParts.size(), 4u);
      // The factory look is drawn whole: no paint panels or rims apart.
      EXPECT_FALSE(bus->Find("Paint")->activeSelf());
      EXPECT_FALSE(bus->Find("Wheels/RL/Rim")->activeSelf());
      // The bare body and the panels together are the whole body, nothing lost or doubled.
      EXPECT_EQ(look->bareBody->triangleCount() + Drawn(*bus, "Paint")->triangleCount(),
                Drawn(*bus, "Body")->triangleCount());
      for (int k = 0; k < look->RimCount(); ++k) {
        EXPECT_FALSE(look->RimName(k).empty());
        EXPECT_TRUE(look->rims[static_cast<size_t>(k)].mesh && look->rims[static_cast<size_t>(k)].material);
      }
      scene().Destroy(bus);
    }
  }
  // Gives the destroyed buses a frame to go before the log is read.
  RunFrames(1);
  EXPECT_EQ(Lines(engine::LogLevel::Error, "material"), "");
}

TEST_F(VehicleLookTest, TheStoredColourAndRimShowOnTheRacingBusAndNowhereElse) {
  // Both keys must be written before the frame below, in which the bus picks them up.
  prefs().SetInt("CurrentBodyColorCity Bus", 2);
  prefs().SetInt("CurrentRimCity Bus", 3);
  engine::SceneObject* player = Spawn("PlayerVehicles/CityBus");
  engine::SceneObject* rival = Spawn("Opponents/CityBus");
  ASSERT_TRUE(player && rival);
  // Taken before the first frame, these are the factory's own material and mesh pointers to
  // compare with afterwards.
  const engine::Material* glass = Worn(*player, "Body");
  const engine::Material* tyre = Worn(*player, "Wheels/FL/Wheel");
  const engine::Mesh* body = Drawn(*player, "Body");
  RunFrames(1);

  const auto& look = *player->GetComponent<VehicleLook>();
  EXPECT_EQ(look.currentBodyColor(), 2);
  ASSERT_TRUE(player->Find("Paint")->activeSelf());
  EXPECT_EQ(Worn(*player, "Paint")->color, look.BodyColorSwatch(2));
  // Without this difference the colour check above would also pass on a bus that was never
  // repainted.
  EXPECT_NE(look.BodyColorSwatch(2), look.BodyColorSwatch(0));
  for (const char* wheel : kWheels) {
    SCOPED_TRACE(wheel);
    const std::string rim = std::string("Wheels/") + wheel + "/Rim";
    EXPECT_TRUE(player->Find(rim)->activeSelf());
    EXPECT_EQ(Drawn(*player, rim), look.rims[3].mesh.get());
    EXPECT_EQ(Worn(*player, rim), look.rims[3].material.get());
    const std::string tyrePart = std::string("Wheels/") + wheel + "/Wheel";
    EXPECT_EQ(Worn(*player, tyrePart), tyre) << "tyres untouched";
    EXPECT_EQ(Drawn(*player, tyrePart), look.bareWheel.get()) << "no factory rim under the new one";
  }
  // Glass, lamps, livery and trim are the body's, which keeps its material; it only sheds the
  // factory paint the panels now draw.
  EXPECT_EQ(Worn(*player, "Body"), glass);
  EXPECT_EQ(Drawn(*player, "Body"), look.bareBody.get());
  EXPECT_NE(Drawn(*player, "Body"), body);
  EXPECT_EQ(Worn(*player, "BrakeLights/Left"), engine::Material::Load("materials/BrakeLight.json").get());

  // The rival of the same kind keeps the factory look, drawn whole with the shared materials.
  const auto& rivalLook = *rival->GetComponent<VehicleLook>();
  EXPECT_EQ(rivalLook.currentBodyColor(), 0);
  EXPECT_EQ(Drawn(*rival, "Body"), body);
  EXPECT_FALSE(rival->Find("Paint")->activeSelf());
  EXPECT_FALSE(rival->Find("Wheels/RR/Rim")->activeSelf());
  // Equal pointers mean the rival wears the very material Load hands out, not a copy of it.
  EXPECT_EQ(Worn(*rival, "Paint"), engine::Material::Load("materials/buses/CityBusPaint.json").get());
}

TEST_F(VehicleLookTest, AStoredIndexNotOfferedGivesTheFactoryLookAndAWarning) {
  struct Case {
    int colour, rim;
    int expectedColour, expectedRim, warnings;
  };
  // The Coach offers colours 0 to 7 and rims 0 to 3, so 7 and 3 are the last valid indices and 8
  // and 4 the first invalid ones. Colour and rim are judged apart: 99 with rim 1 gives colour 0,
  // keeps rim 1 and warns once, while -1 with -7 falls back on both and warns twice.
  const Case cases[] = {{99, 1, 0, 1, 1}, {-1, -7, 0, 0, 2}, {7, 4, 7, 0, 1}, {8, 3, 0, 3, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.colour) + "/" + std::to_string(c.rim));
    prefs().SetInt("CurrentBodyColorCoach", c.colour);
    prefs().SetInt("CurrentRimCoach", c.rim);
    // Cleared before each spawn, so the count below covers this bus alone.
    log.Clear();
    engine::SceneObject* bus = Spawn("PlayerVehicles/Coach");
    ASSERT_TRUE(bus);
    RunFrames(1);
    const auto& look = *bus->GetComponent<VehicleLook>();
    ASSERT_EQ(look.BodyColorCount(), 8);
    ASSERT_EQ(look.RimCount(), 4);
    EXPECT_EQ(look.currentBodyColor(), c.expectedColour);
    EXPECT_EQ(look.currentRim(), c.expectedRim);
    EXPECT_EQ(Worn(*bus, "Paint")->color, look.BodyColorSwatch(c.expectedColour));
    EXPECT_EQ(log.StartingWith("Stored ").size(), static_cast<size_t>(c.warnings)) << Lines(engine::LogLevel::Warning);
    scene().Destroy(bus);
    RunFrames(1);
  }
}

TEST_F(VehicleLookTest, NoStoredLookIsTheFactoryLookAndMenusRepaintThroughTheSameCalls) {
  engine::SceneObject* bus = Spawn("DisplayVehicles/Minibus");
  ASSERT_TRUE(bus);
  RunFrames(1);
  auto& look = *bus->GetComponent<VehicleLook>();
  // The Minibus has no stored choice, so this is the shared factory material, kept to check later
  // that colour 0 brings back the same object.
  const engine::Material* factory = Worn(*bus, "Paint");
  EXPECT_EQ(factory, engine::Material::Load("materials/buses/MinibusPaint.json").get());

  look.ApplyBodyColor(5);
  look.ApplyRim(1);
  EXPECT_EQ(Worn(*bus, "Paint")->color, look.BodyColorSwatch(5));
  EXPECT_EQ(Drawn(*bus, "Wheels/FL/Rim"), look.rims[1].mesh.get());
  // Not offered: nothing changes.
  for (const int index : {-1, look.BodyColorCount(), 1000}) look.ApplyBodyColor(index);
  // The count itself is one past the last valid index.
  for (const int index : {-1, look.RimCount()}) look.ApplyRim(index);
  EXPECT_EQ(look.currentBodyColor(), 5);
  EXPECT_EQ(look.currentRim(), 1);
  EXPECT_EQ(Worn(*bus, "Paint")->color, look.BodyColorSwatch(5));
  // Back to the factory look: drawn whole again, so factory buses still draw together.
  const engine::Mesh* bare = Drawn(*bus, "Body");
  look.ApplyBodyColor(0);
  look.ApplyRim(0);
  // The same pointer is required, not just the same colour: a copy would look alike but no longer
  // be shared with the other factory buses.
  EXPECT_EQ(Worn(*bus, "Paint"), factory);
  EXPECT_FALSE(bus->Find("Paint")->activeSelf());
  // The bare mesh was noted while the bus was still repainted, so a different mesh here means the
  // whole body is back.
  EXPECT_NE(Drawn(*bus, "Body"), bare);
  EXPECT_FALSE(bus->Find("Wheels/FL/Rim")->activeSelf());
  // The wheels change back with the rims; a bare wheel under a hidden rim would leave a hole.
  EXPECT_NE(Drawn(*bus, "Wheels/FL/Wheel"), look.bareWheel.get());
  EXPECT_EQ(Lines(engine::LogLevel::Warning), "");
}

TEST_F(VehicleLookTest, TheTimeTrialGhostOfARepaintedBusWearsItsColourSeeThrough) {
  auto* race = Create("RaceManager")->AddComponent<RaceManager>();
  prefs().SetInt("CurrentBodyColorDouble Decker", 3);
  engine::SceneObject* player = Spawn("PlayerVehicles/DoubleDecker");
  ASSERT_TRUE(player);
  // The player has to wear the stored colour before the ghost is made from it.
  RunFrames(1);
  const engine::Color painted = player->GetComponent<VehicleLook>()->BodyColorSwatch(3);
  race->CreateGhostVehicle(player);
  ASSERT_TRUE(race->activeGhostCar);
  // No frame runs between making the ghost and these checks, so its look must be complete as soon
  // as the call returns.
  const engine::SceneObject& ghost = *race->activeGhostCar;
  const engine::Material* paint = Worn(ghost, "Paint");
  ASSERT_TRUE(paint);
  EXPECT_FLOAT_EQ(paint->color.r, painted.r);
  EXPECT_FLOAT_EQ(paint->color.b, painted.b);
  // The ghost keeps the colour and lowers the alpha. It needs a material of its own for that,
  // since the player's paint must still equal the full colour, alpha included, further down.
  EXPECT_LT(paint->color.a, 1.0f);
  EXPECT_TRUE(ghost.Find("Paint")->activeSelf());
  EXPECT_EQ(ghost.GetComponent<VehicleLook>()->currentBodyColor(), 3);
  // The player's own bus is untouched by the ghost's look.
  EXPECT_EQ(Worn(*player, "Paint")->color, painted);
  EXPECT_EQ(Lines(engine::LogLevel::Error, "material"), "");
}

}  // namespace
