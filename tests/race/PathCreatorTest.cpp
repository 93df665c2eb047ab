/*
 * Exercises PathCreator on small node trees: numbering the nodes, deleting the last one, dropping
 * them onto the ground and drawing their loop. Numbering and drawing happen as frames run, while
 * deleting and aligning are direct calls that take effect at once. The container counts as part of
 * the path for aligning and drawing, but it is neither renamed nor deleted.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Layers.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Gizmos.h"
#include "race/PathCreator.h"
#include "support/GameTest.h"

namespace {

class PathCreatorTest : public testing_support::GameTest {
 protected:
  // Gizmo drawing is a global switch, so it is turned off here to keep it from leaking into later
  // tests, even when a test stops early on a failed assertion.
  ~PathCreatorTest() override { engine::Gizmos::SetEnabled(false); }

  PathCreator* Container(const std::vector<std::string>& nodeNames) {
    engine::SceneObject* container = Create("Path");
    for (const std::string& name : nodeNames) Create(name, container);
    return container->AddComponent<PathCreator>();
  }

  // Lists the names in depth-first order, inactive nodes included.
  std::vector<std::string> Names(const PathCreator& creator) const {
    std::vector<std::string> names;
    for (engine::SceneObject* node : creator.object().Descendants()) names.push_back(node->name);
    return names;
  }

  // A flat slab whose top face lies at `top`, on the given layer.
  void Slab(const std::string& layer, const engine::Vec3& centre, float top) {
    engine::SceneObject* slab = Create(layer + " slab");
    slab->layer = engine::Layers::NameToLayer(layer);
    // The box is 1 high, so its centre lies half a unit below the top: a top of 2.5 puts it at 2.
    // The y of `centre` is not used.
    slab->transform().localPosition = {centre.x, top - 0.5f, centre.z};
    slab->AddComponent<engine::BoxCollider>()->size = {4, 1, 4};
  }
};

TEST_F(PathCreatorTest, NodesAreRenamedInHierarchyOrderDepthFirstLeavingInactiveOnesOut) {
  PathCreator* creator = Container({"A", "B", "C"});
  engine::SceneObject* b = creator->object().children()[1];
  Create("B child", b);
  engine::SceneObject* off = Create("Switched off", &creator->object());
  off->SetActive(false);
  RunFrames(1);
  // A is 000, B 001, its child 002 and C 003. The inactive node keeps its name and uses up no
  // number.
  EXPECT_EQ(Names(*creator), (std::vector<std::string>{"000", "001", "002", "003", "Switched off"}));
  ASSERT_EQ(creator->nodes.size(), 5u) << "the container, then its four active nodes";
  EXPECT_EQ(creator->nodes[0].get(), &creator->object());
  // The container takes index 0, so indices run one ahead of the names: node 002 is nodes[3].
  EXPECT_EQ(creator->nodes[3]->parent(), b) << "a node's own child follows it";
}

TEST_F(PathCreatorTest, CountersPastNineHundredAndNinetyNineKeepAllTheirDigits) {
  // 1001 nodes are numbered 0 to 1000, so the last one needs a fourth digit; three is the least
  // width, not a limit.
  PathCreator* creator = Container(std::vector<std::string>(1001, "n"));
  RunFrames(1);
  const auto names = Names(*creator);
  EXPECT_EQ(names[10], "010");
  EXPECT_EQ(names[999], "999");
  EXPECT_EQ(names[1000], "1000");
}

TEST_F(PathCreatorTest, DeleteLastNodeRemovesTheLastInHierarchyOrderButNeverTheOnlyOne) {
  PathCreator* creator = Container({"A", "B"});
  Create("B child", creator->object().children()[1]);
  // The order is A, B, B child, so the first call removes the child and the second B.
  creator->DeleteLastNode();
  creator->DeleteLastNode();  // at once: the second call already sees the first one gone
  EXPECT_EQ(Names(*creator), (std::vector<std::string>{"A"}));
  creator->DeleteLastNode();
  RunFrames(1);
  EXPECT_EQ(Names(*creator), (std::vector<std::string>{"000"})) << "one node left is kept";
}

TEST_F(PathCreatorTest, AlignToGroundDropsNodesOntoGroundAndWaterOnly) {
  struct Case {
    const char* layer;  // what lies under the node, or nothing
    bool moves;
  };
  const std::vector<Case> cases{{"Ground", true}, {"Water", true}, {"Default", false}, {"Vehicle", false}, {nullptr, false}};
  PathCreator* creator = Container({});
  for (size_t i = 0; i < cases.size(); ++i) {
    // Nodes stand 10 apart and slabs are 4 wide, so each node has only its own slab beneath it and
    // none reaches the container's slab at 0.
    const float x = 10.0f * static_cast<float>(i + 1);
    engine::SceneObject* node = Create("n", &creator->object());
    node->transform().localPosition = {x, 20, 0};
    if (cases[i].layer) Slab(cases[i].layer, {x, 0, 0}, 2.5f);
  }
  Slab("Ground", {0, 0, 0}, -1);  // under the container itself
  RunFrames(1);

  // The three are the container and the nodes above Ground and Water; nodes that find no such
  // surface are not counted.
  EXPECT_EQ(creator->AlignToGround(), 3);
  EXPECT_FLOAT_EQ(creator->object().transform().position().y, -1) << "the container is aligned too";
  const auto& nodes = creator->object().children();
  for (size_t i = 0; i < cases.size(); ++i) {
    const engine::Vec3 at = nodes[i]->transform().position();
    SCOPED_TRACE(cases[i].layer ? cases[i].layer : "nothing below");
    // The container went first, taking its nodes down a unit with it.
    EXPECT_FLOAT_EQ(at.y, cases[i].moves ? 2.5f : 19.0f) << "a node sits on the surface it is dropped onto";
    EXPECT_FLOAT_EQ(at.x, 10.0f * static_cast<float>(i + 1)) << "only the height changes";
  }
}

TEST_F(PathCreatorTest, TheNodeLoopIsDrawnOnlyWhileSomeoneLooks) {
  PathCreator* creator = Container({"A", "B", "C"});
  RunFrames(1);
  EXPECT_TRUE(engine::Gizmos::lines().empty()) << "a race pays nothing for the loop";

  engine::Gizmos::SetEnabled(true);
  RunFrames(1);
  // Four loop lines (container, A, B, C and back), the container's cube, a sphere per node.
  size_t loop = 0;
  // Loop lines are told apart by colour alone, so the cube and the spheres must not be drawn in
  // pathColor.
  for (const auto& line : engine::Gizmos::lines()) loop += line.color == creator->pathColor;
  EXPECT_EQ(loop, 4u);
  // That makes 232 lines: 4 for the loop, 12 cube edges and 72 for each of the three spheres.
  EXPECT_EQ(engine::Gizmos::lines().size(), 4u + 12u + 3u * 72u);
  EXPECT_FLOAT_EQ(engine::Gizmos::lines()[0].from.y, 1) << "a unit above the nodes";
}

}  // namespace
