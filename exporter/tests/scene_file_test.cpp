// The host program's readers: scene files and action scripts, their
// transforms over time, and their errors.
#include <memory>

#include "exporter/host_program/action_script.h"
#include "exporter/host_program/scene_file.h"
#include "exporter/tests/plugin_harness.h"

namespace {

std::string Error(const std::string& text) {
  try {
    ParseScene(text);
  } catch (const SceneFileError& e) {
    return e.what();
  }
  return "(loaded)";
}

TEST(SceneFile, TransformsAreInterpolatedPerTickAndChained) {
  std::unique_ptr<LoadedScene> loaded = ParseScene(SceneJson(
      "{\"name\": \"A\", \"keys\": [{\"tick\": 0, \"position\": [0, 0, 0]},"
      " {\"tick\": 100, \"position\": [10, 0, 0], \"rotation\": [0, 0, 1, 90]}]},"
      "{\"name\": \"B\", \"parent\": \"A\", \"keys\": [{\"tick\": 0, \"position\": [1, 0, 0]}]}"));
  SceneNode* a = loaded->scene.FindNode("A");
  SceneNode* b = loaded->scene.FindNode("B");
  ASSERT_TRUE(a && b);
  EXPECT_EQ(b->GetParentNode(), a);
  EXPECT_FALSE(a->IsRootNode());
  EXPECT_TRUE(a->GetParentNode()->IsRootNode());
  Matrix3 half = a->GetNodeTM(50);
  EXPECT_FLOAT_EQ(half.GetTrans().x, 5.0f);
  EXPECT_NEAR(half.GetRow(0).y, 0.7071068f, 1e-6);  // 45 degrees halfway
  // Past the last key the transform holds; B sits one unit along A's x axis.
  Point3 end = b->GetNodeTM(200).GetTrans();
  EXPECT_NEAR(end.x, 10.0f, 1e-6);
  EXPECT_NEAR(end.y, 1.0f, 1e-6);
  EXPECT_EQ(loaded->host.GetAnimRange().End(), 1440);
}

TEST(SceneFile, Errors) {
  struct Case {
    std::string scene;
    const char* message;
  } cases[] = {
      {"{", "scene is not valid JSON"},
      {SceneJson("{\"kind\": \"bone\"}"), "nodes[0]: a node needs a name"},
      {SceneJson("{\"name\": \"A\", \"parent\": \"B\"}"), "nodes[0]: the parent must be a node listed before it"},
      {SceneJson("{\"name\": \"A\", \"kind\": \"light\"}"), "nodes[0]: kind must be"},
      {SceneJson("{\"name\": \"A\", \"mesh\": {\"vertices\": [[0,0,0]], \"faces\": [{\"v\": [0,0,1]}]}}"),
       "nodes[0].mesh.faces[0]: index out of range"},
      {SceneJson("{\"name\": \"A\", \"mesh\": {\"vertices\": [[0,0,0]], \"uvs\": [[0,0]],"
                 " \"faces\": [{\"v\": [0,0,0], \"uv\": [0,0,3]}]}}"),
       "nodes[0].mesh.faces[0].uv: index out of range"},
      {SceneJson(TriangleNode("A", "\"skin\": {\"vertices\": [{\"rigid\": \"Nobody\"}]}")),
       "nodes[0].skin.vertices[0].rigid: no node named \"Nobody\""},
      {SceneJson("{\"name\": \"A\", \"keys\": [{\"tick\": 5}, {\"tick\": 5}]}"), "nodes[0].keys: ticks must increase"},
      {SceneJson("{\"name\": \"A\", \"keys\": [{\"position\": [1, 2]}]}"), "nodes[0].keys.position: expected [x, y, z]"},
      {"{\"ticksPerFrame\": 0}", "scene: ticksPerFrame and frameRate must be positive"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Error(c.scene).rfind(c.message, 0), 0u) << Error(c.scene);
  }
}

TEST(ActionScript, StepsAndErrors) {
  ResetUserSession();
  ParseActionScript("[{\"dialog\": \"ANIM Export\", \"type\": {\"1001\": \"4\"}, \"press\": 2},"
                    " {\"cancelAt\": \"Writing file ...\"}]");
  EXPECT_EQ(PendingDialogActions(), 1);
  EXPECT_THROW(ParseActionScript("{}"), ScriptError);
  EXPECT_THROW(ParseActionScript("[{\"type\": {\"OK\": \"1\"}}]"), ScriptError);
  ResetUserSession();
}

}  // namespace
