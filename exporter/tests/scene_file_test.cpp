// The host program's readers: scene files and action scripts, their
// transforms over time, and their errors.
#include <unistd.h>

#include <cstdio>
#include <memory>

#include "exporter/host_program/action_script.h"
#include "exporter/host_program/scene_file.h"
#include "exporter/tests/plugin_harness.h"

using namespace host;

namespace {

// Returns the SceneFileError's message, or "(loaded)" when parsing succeeds, so a wrong case
// prints a readable value. Any other exception passes through.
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
  // A is the first node with no parent; B is listed after it and names A as its parent.
  SceneNode* a = loaded->scene.FindNode("A");
  SceneNode* b = loaded->scene.FindNode("B");
  ASSERT_TRUE(a && b);
  EXPECT_EQ(b->GetParentNode(), a);
  EXPECT_FALSE(a->IsRootNode());
  // A's parent is a root node that the scene does not list.
  EXPECT_TRUE(a->GetParentNode()->IsRootNode());
  // Tick 50 is halfway between A's keys at 0 and 100. Position goes from 0 to 10, giving x 5, and
  // the rotation about z goes from 0 to 90 degrees, giving 45; row 0's y is sin 45 = 0.7071068.
  Matrix3 half = a->GetNodeTM(50);
  EXPECT_FLOAT_EQ(half.GetTrans().x, 5.0f);
  EXPECT_NEAR(half.GetRow(0).y, 0.7071068f, 1e-6);  // 45 degrees halfway
  // Past the last key the transform holds; B sits one unit along A's x axis.
  Point3 end = b->GetNodeTM(200).GetTrans();
  EXPECT_NEAR(end.x, 10.0f, 1e-6);
  EXPECT_NEAR(end.y, 1.0f, 1e-6);
  // The range end, 1440, does not come from the keys, whose last tick is 100.
  EXPECT_EQ(loaded->host.GetAnimRange().End(), 1440);
}

TEST(SceneFile, Errors) {
  // Builds a scene whose only member is animationRange, for the range checks.
  auto withRange = [](const std::string& range) { return "{\"animationRange\": " + range + "}"; };
  // Each message is a prefix of the error, as the loop checks with rfind(..., 0) == 0, so "kind
  // must be" matches whatever list follows. The range cases include 4294967456 (2^32 + 160), which
  // a cast to 32 bits would turn into 160. The last case gives 21474837 x 100 = 2147483700 ticks,
  // past the int32 maximum 2147483647.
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
      {SceneJson("{\"name\": \"A\", \"keys\": [{\"position\": [1, 2]}]}"), "nodes[0].keys[0].position: expected [x, y, z]"},
      {"{\"ticksPerFrame\": 0}", "scene: ticksPerFrame and frameRate must be positive"},
      // Numbers beyond the range of their member.
      {withRange("[0, 4294967456]"),
       "animationRange[1]: 4294967456 is out of range (-2147483648 to 2147483647)"},
      {withRange("[-2147483649, 0]"),
       "animationRange[0]: -2147483649 is out of range (-2147483648 to 2147483647)"},
      {"{\"ticksPerFrame\": 1e12}", "ticksPerFrame: 1000000000000.0 is out of range (-2147483648 to 2147483647)"},
      {"{\"frameRate\": 18446744073709551615}",
       "frameRate: 18446744073709551615 is out of range (-2147483648 to 2147483647)"},
      {"{\"currentTime\": 2147483648}", "currentTime: 2147483648 is out of range (-2147483648 to 2147483647)"},
      {"{\"ticksPerFrame\": 2.5}", "ticksPerFrame: expected a whole number, not 2.5"},
      {SceneJson("{\"name\": \"A\", \"keys\": [{\"tick\": 0}, {\"tick\": 4294967296}]}"),
       "nodes[0].keys[1].tick: 4294967296 is out of range (-2147483648 to 2147483647)"},
      {SceneJson("{\"name\": \"A\", \"keys\": [{\"position\": [1e39, 0, 0]}]}"),
       "nodes[0].keys[0].position: 1e+39 is out of range"},
      {SceneJson("{\"name\": \"A\", \"mesh\": {\"vertices\": [[0,0,0]],"
                 " \"faces\": [{\"v\": [0,0,0], \"smoothing\": 4294967296}]}}"),
       "nodes[0].mesh.faces[0].smoothing: 4294967296 is out of range (0 to 4294967295)"},
      {SceneJson("{\"name\": \"A\", \"mesh\": {\"vertices\": [[0,0,0]],"
                 " \"faces\": [{\"v\": [0,0,0], \"material\": 65536}]}}"),
       "nodes[0].mesh.faces[0].material: 65536 is out of range (0 to 65535)"},
      // The default range, 100 frames, beyond the ticks there are.
      {"{\"ticksPerFrame\": 21474837}",
       "ticksPerFrame: 21474837 makes the default animationRange [0, 2147483700] too long; give animationRange"},
  };
  for (const Case& c : cases) {
    // Error is called a second time only to print the actual message when the check fails.
    EXPECT_EQ(Error(c.scene).rfind(c.message, 0), 0u) << Error(c.scene);
  }
}

// A file's errors name the file.
TEST(SceneFile, ErrorsNameTheFile) {
  char pattern[] = "/tmp/tavlin_scene_XXXXXX";
  // mkstemp replaces the XXXXXX in pattern itself, so pattern then holds the file's path for
  // loading, for the expected message and for removal.
  int fd = mkstemp(pattern);
  ASSERT_GE(fd, 0);
  std::string text = "{\"animationRange\": [0, 4294967456]}";
  ASSERT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  close(fd);
  try {
    LoadSceneFile(pattern);
    ADD_FAILURE() << "loaded";
  } catch (const SceneFileError& e) {
    // The file's message is its path, then ": ", then the message ParseScene gives for the same
    // text.
    EXPECT_EQ(std::string(e.what()),
              std::string(pattern) + ": animationRange[1]: 4294967456 is out of range (-2147483648 to 2147483647)");
  }
  std::remove(pattern);
}

TEST(ActionScript, StepsAndErrors) {
  // A fresh session makes the count checked below cover only this script's steps.
  ResetUserSession();
  ParseActionScript("[{\"dialog\": \"ANIM Export\", \"type\": {\"1001\": \"4\"}, \"press\": 2},"
                    " {\"cancelAt\": \"Writing file ...\"}]");
  // Of the two steps, only the dialog step counts as a pending dialog action; the cancelAt step
  // does not.
  EXPECT_EQ(PendingDialogActions(), 1);
  // A script must be a JSON array of steps; an object is refused.
  EXPECT_THROW(ParseActionScript("{}"), ScriptError);
  EXPECT_THROW(ParseActionScript("[{\"type\": {\"OK\": \"1\"}}]"), ScriptError);
  struct Case {
    const char* script;
    const char* message;
  } cases[] = {
      {"[{\"press\": 4294967297}]", "steps[0].press: 4294967297 is out of range (-2147483648 to 2147483647)"},
      {"[{}, {\"press\": 1.5}]", "steps[1].press: expected a whole number, not 1.5"},
      {"[{\"type\": {\"99999999999\": \"1\"}}]",
       "steps[0].type: 99999999999 is out of range (-2147483648 to 2147483647)"},
      {"[{\"type\": {\"1001x\": \"1\"}}]", "steps[0].type: field ids are numbers, not \"1001x\""},
  };
  for (const Case& c : cases) {
    try {
      ParseActionScript(c.script);
      ADD_FAILURE() << c.script;
    } catch (const ScriptError& e) {
      // Each message starts with "bad action script: ", then the step's path within the script.
      EXPECT_EQ(std::string(e.what()), std::string("bad action script: ") + c.message) << c.script;
    } catch (const std::exception& e) {
      ADD_FAILURE() << c.script << ": " << e.what();
    }
  }
  // The accepted script above left a dialog action queued, so the session is cleared for later
  // tests.
  ResetUserSession();
}

}  // namespace
