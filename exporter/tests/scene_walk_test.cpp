// Scene traversal through the loaded plug-in: which nodes become bones and
// objects, duplicate names, the conversion order, bone numbers and parents,
// and the bone-count and root-node errors.
#include <cstdio>

#include "exporter/tests/plugin_harness.h"

using namespace host;

namespace {

using SceneWalk = PluginTest;

// Collects, in output order, the lines that start with prefix; rfind(prefix, 0) == 0 is a
// starts-with test.
std::vector<std::string> ShownStartingWith(const std::string& prefix) {
  std::vector<std::string> found;
  for (const std::string& line : OutputLines()) {
    if (line.rfind(prefix, 0) == 0) found.push_back(line);
  }
  return found;
}

// extra is spliced in after a comma as more members: Dummy("H", "\"hidden\": true") gives {"name":
// "H", "kind": "dummy", "hidden": true}.
std::string Dummy(const std::string& name, const std::string& extra = "") {
  return "{\"name\": \"" + name + "\", \"kind\": \"dummy\"" + (extra.empty() ? "" : ", " + extra) + "}";
}

TEST_F(SceneWalk, VisibleNodesAreBonesAndUnprefixedMeshesAreObjects) {
  // Visible nodes of either kind become bones in listed order, and hidden ones do not. The test
  // expects bip01 Head, BoneShield and DUMMY01 to be bones only, with Body the only mesh converted
  // as an object.
  std::string scene = SceneJson(
      Dummy("Bip01") + "," + TriangleNode("Body", "\"parent\": \"Bip01\"") + "," +
      TriangleNode("bip01 Head") + "," + TriangleNode("BoneShield") + "," + TriangleNode("DUMMY01") + "," +
      TriangleNode("Hidden", "\"hidden\": true") + "," + Dummy("HiddenBone", "\"hidden\": true") + "," +
      Dummy("Helper"));
  AnswerNoCompile();
  ASSERT_EQ(Export(scene), 1);
  std::vector<std::string> lines = FileLines(Target());
  // Only Body names a parent, so it alone has parent 0 (Bip01); every other bone has -1.
  EXPECT_EQ(Section(lines, "NUMBONES 6"),
            (std::vector<std::string>{"BONE 0 -1 Bip01", "BONE 1 0 Body", "BONE 2 -1 bip01 Head",
                                      "BONE 3 -1 BoneShield", "BONE 4 -1 DUMMY01", "BONE 5 -1 Helper"}));
  // "(0/1)" is the object's index and the number of objects converted.
  EXPECT_EQ(ShownStartingWith("  text \"Converting object"),
            std::vector<std::string>{"  text \"Converting object 'Body' (0/1)...\""});
  EXPECT_EQ(Section(lines, "NUMMATERIALS 1"), std::vector<std::string>{"MATERIAL 0 Body"});
  // Only Body's three vertices, each bound to Body's own bone.
  EXPECT_EQ(Section(lines, "VERT 2"), (std::vector<std::string>{"NORMAL 0.000000 0.000000 1.000000",
                                                                  "BONES 1", "BONE 1 1.000000 0.000000 1.000000 0.000000"}));
  // Only VERT 0 to 2 are written, so there is no VERT 3.
  EXPECT_TRUE(Section(lines, "VERT 3").empty());
}

TEST_F(SceneWalk, ASceneWithoutVisibleNodesSamplesFramesWithoutBones) {
  AnswerNoCompile();
  // The extra SceneJson arguments lead to three sampled frames, FRAME 0 to FRAME 2, each with no
  // BONE lines.
  ASSERT_EQ(Export(SceneJson(Dummy("HiddenBone", "\"hidden\": true"), 0, 320)), 1);
  std::vector<std::string> lines = FileLines(Target());
  EXPECT_EQ(Section(lines, "NUMBONES 0"), std::vector<std::string>{});
  std::vector<std::string> frames;
  for (const std::string& line : lines) {
    // Keeps only frame headers, bone lines and END, so the list shows frames with nothing between
    // them.
    if (line.rfind("FRAME", 0) == 0 || line.rfind("BONE", 0) == 0 || line == "END") frames.push_back(line);
  }
  EXPECT_EQ(frames, (std::vector<std::string>{"FRAMERATE 30.000000", "FRAME 0", "FRAME 1", "FRAME 2", "END"}));
}

TEST_F(SceneWalk, DuplicateNamesAreReportedAndShareTheFirstBone) {
  // The names differ only in case yet are reported as duplicates, so names are compared without
  // regard to case. Each node has one key, at x 5 and x 7.
  std::string scene = SceneJson(
      TriangleNode("Body", "\"keys\": [{\"tick\": 0, \"position\": [5, 0, 0]}]") + "," +
      TriangleNode("BODY", "\"keys\": [{\"tick\": 0, \"position\": [7, 0, 0]}]"), 0, 0);
  AnswerNoCompile();
  ASSERT_EQ(Export(scene), 1);
  // A duplicate is reported twice: once while object names are gathered and once while bone names
  // are.
  EXPECT_EQ(MessageBoxes(), (std::vector<std::string>{"GetNamesEnumProc|Duplicate object BODY.",
                                                      "GetBoneNamesEnumProc|Duplicate bone BODY."}));
  std::vector<std::string> lines = FileLines(Target());
  // Both still get a bone, and BODY's parent is 0, Body's bone, although the scene gave it no
  // parent.
  EXPECT_EQ(Section(lines, "NUMBONES 2"), (std::vector<std::string>{"BONE 0 -1 Body", "BONE 1 0 BODY"}));
  // Both nodes are converted under the one object name; both bind to bone 0.
  EXPECT_EQ(Section(lines, "VERT 5")[2], "BONE 0 1.000000 0.000000 1.000000 0.000000");
  // The last node visited writes bone 0; bone 1 stays empty.
  EXPECT_EQ(Section(lines, "BONE 0")[0], "OFFSET 7.000000 0.000000 0.000000");
  EXPECT_EQ(Section(lines, "BONE 1"),
            (std::vector<std::string>{"OFFSET 0.000000 0.000000 0.000000", "X 0.000000 0.000000 0.000000",
                                      "Y 0.000000 0.000000 0.000000", "Z 0.000000 0.000000 0.000000"}));
}

TEST_F(SceneWalk, ObjectsAreConvertedInNameOrder) {
  // Listed as b, ArmL, A, c, Arm_L and converted as A, Arm_L, ArmL, b, c. This matches comparing
  // lower-cased names, where '_' (95) sorts before 'l' (108).
  std::string scene = SceneJson(TriangleNode("b") + "," + TriangleNode("ArmL") + "," + TriangleNode("A") +
                                "," + TriangleNode("c") + "," + TriangleNode("Arm_L"));
  AnswerNoCompile();
  ASSERT_EQ(Export(scene), 1);
  EXPECT_EQ(ShownStartingWith("  text \"Converting object"),
            (std::vector<std::string>{"  text \"Converting object 'A' (0/5)...\"",
                                      "  text \"Converting object 'Arm_L' (1/5)...\"",
                                      "  text \"Converting object 'ArmL' (2/5)...\"",
                                      "  text \"Converting object 'b' (3/5)...\"",
                                      "  text \"Converting object 'c' (4/5)...\""}));
  // Vertices follow the conversion order: A's first, then Arm_L's (bone 4).
  EXPECT_EQ(Section(FileLines(Target()), "VERT 3")[2], "BONE 4 1.000000 0.000000 0.000000 0.000000");
}

TEST_F(SceneWalk, BoneLimitAndRootNode) {
  // 256 nodes export and 257 fail. The limit is reached even when the 257th node repeats n0's
  // name, so having fewer distinct names does not avoid it.
  struct Case {
    int nodes;
    bool lastRepeatsFirstName;
    bool rootNode;
    const char* error;  // nullptr: exports
  } cases[] = {
      {256, false, false, nullptr},
      {257, false, false, "Error|Exceeded MAX_BONES!|GetLastError() = 0"},
      {257, true, false, "Error|Exceeded MAX_BONES!|GetLastError() = 0"},
      {3, false, true, "Error|Encountered a root node!|GetLastError() = 0"},
  };
  for (const Case& c : cases) {
    ResetUserSession();
    // Removes the previous case's file, so the Exists check reflects only this case.
    std::remove(Target().c_str());
    std::string nodes;
    for (int i = 0; i < c.nodes; ++i) {
      std::string name = (c.lastRepeatsFirstName && i == c.nodes - 1) ? "n0" : "n" + std::to_string(i);
      if (i > 0) nodes += ",";
      // Only node 1, n1, is marked as a root node, in the root case.
      nodes += Dummy(name, c.rootNode && i == 1 ? "\"rootNode\": true" : "");
    }
    AnswerNoCompile();
    // The extra SceneJson arguments give a single frame, as "Converting frame 0 of 1" shows.
    int answer = Export(SceneJson(nodes, 0, 0));
    std::vector<std::string> boxes = MessageBoxes();
    if (c.error == nullptr) {
      EXPECT_EQ(answer, 1) << c.nodes;
      EXPECT_EQ(Section(FileLines(Target()), "NUMBONES " + std::to_string(c.nodes)).size(),
                static_cast<size_t>(c.nodes));
    } else {
      EXPECT_EQ(answer, 0) << c.nodes;
      ASSERT_FALSE(boxes.empty());
      // Only the last box is checked, since duplicate-name reports for a repeated n0 come before
      // it.
      EXPECT_EQ(boxes.back(), c.error) << c.nodes;
      // Every error comes while the first frame is sampled.
      EXPECT_TRUE(WasShown("  text \"Converting frame 0 of 1...\"")) << c.nodes;
      EXPECT_FALSE(Exists(Target())) << c.nodes;
    }
  }
}

}  // namespace
