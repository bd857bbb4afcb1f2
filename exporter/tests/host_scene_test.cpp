// The host scene's keyed transforms: interpolation between the keys around a
// tick, and world transforms that follow every change of the keys.
#include <gtest/gtest.h>

#include <iterator>

#include "exporter/host/host_scene.h"

using namespace host;

namespace {

TransformKey KeyAt(TimeValue tick, float x) {
  TransformKey key;
  key.tick = tick;
  key.position = Point3(x, 0, 0);
  return key;
}

float WorldX(const SceneNode* node, TimeValue t) { return node->GetNodeTM(t).GetTrans().x; }

TEST(HostScene, PositionsInterpolateBetweenTheKeysAroundTheTickAndHoldOutside) {
  Scene scene;
  SceneNode* node = scene.AddNode("A", nullptr);
  node->keys = {KeyAt(100, 10), KeyAt(200, 20), KeyAt(400, 60), KeyAt(401, 0)};
  struct Case {
    TimeValue tick;
    float x;
  } cases[] = {{-50, 10}, {100, 10}, {150, 15}, {200, 20}, {300, 40}, {399, 59.8f}, {400, 60}, {401, 0}, {9000, 0}};
  for (const Case& c : cases) EXPECT_FLOAT_EQ(WorldX(node, c.tick), c.x) << "tick " << c.tick;
  // Asked again in reverse order, the answers stay the same.
  for (int i = static_cast<int>(std::size(cases)) - 1; i >= 0; --i) {
    EXPECT_FLOAT_EQ(WorldX(node, cases[i].tick), cases[i].x) << "tick " << cases[i].tick;
  }
}

TEST(HostScene, WorldTransformsFollowChangesOfTheirOwnAndTheirParentsKeys) {
  Scene scene;
  SceneNode* parent = scene.AddNode("Parent", nullptr);
  SceneNode* child = scene.AddNode("Child", parent);
  parent->keys = {KeyAt(0, 1)};
  child->keys = {KeyAt(0, 2)};
  EXPECT_FLOAT_EQ(WorldX(child, 0), 3);

  parent->keys[0].position.x = 5;  // changed in place
  EXPECT_FLOAT_EQ(WorldX(child, 0), 7);
  parent->keys.push_back(KeyAt(100, 9));  // a new key
  EXPECT_FLOAT_EQ(WorldX(child, 100), 11);
  EXPECT_FLOAT_EQ(WorldX(child, 0), 7);
  child->keys = {KeyAt(0, -1)};  // replaced
  EXPECT_FLOAT_EQ(WorldX(child, 0), 4);
  child->keys.clear();
  EXPECT_FLOAT_EQ(WorldX(child, 0), 5);
  EXPECT_FLOAT_EQ(WorldX(parent, 50), 7);
}

}  // namespace
