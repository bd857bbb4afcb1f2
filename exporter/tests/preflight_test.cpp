// The preflight report on small scenes: each loss found with its fix, and a
// clean scene reported as losing nothing; the host program prints the
// report before the export.
#include "exporter/host_program/preflight.h"

#include <sstream>
#include <string>

#include "exporter/host_program/scene_file.h"
#include "exporter/tests/plugin_harness.h"

using namespace host;

namespace {

// An empty parent leaves out the "parent" member, making a root bone.
std::string Bone(const std::string& name, const std::string& parent, const std::string& extra = "") {
  return "{\"name\": \"" + name + "\", \"kind\": \"bone\"" + (parent.empty() ? "" : ", \"parent\": \"" + parent + "\"") +
         (extra.empty() ? "" : ", " + extra) + "}";
}

// A triangle skinned to one bone.
std::string SkinnedTriangle(const std::string& name, const std::string& bone) {
  // Each of the triangle's three vertices gets the same single blend, weight 1 on the bone at zero
  // offset.
  std::string weight = "{\"blend\": [{\"bone\": \"" + bone + "\", \"offset\": [0, 0, 0], \"weight\": 1}]}";
  return TriangleNode(name, "\"skin\": {\"vertices\": [" + weight + "," + weight + "," + weight + "]}");
}

// The bound-without-weights count is not taken from the scene, so the caller sets it here. The
// finding count WritePreflightReport returns goes to findings only when a pointer is given.
std::string Report(const std::string& sceneJson, int64_t boundWithoutWeights = 0, int* findings = nullptr) {
  std::unique_ptr<LoadedScene> scene = ParseScene(sceneJson);
  PreflightInput input = PreflightInputFor(scene->host);
  input.verticesBoundWithoutWeights = boundWithoutWeights;
  std::ostringstream out;
  int count = WritePreflightReport(scene->scene, input, out);
  if (findings != nullptr) *findings = count;
  return out.str();
}

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A four-bone chain from Bip01 down to Bip01 Spine2, which the clean case shows gives no spine
// finding.
const std::string kSpine = Bone("Bip01", "") + "," + Bone("Bip01 Spine", "Bip01") + "," +
                           Bone("Bip01 Spine1", "Bip01 Spine") + "," + Bone("Bip01 Spine2", "Bip01 Spine1");

// The whole report is compared exactly, and the returned count must be 0.
TEST(Preflight, ACleanCharacterLosesNothing) {
  int findings = -1;
  std::string report = Report(SceneJson(kSpine + "," + SkinnedTriangle("Body", "Bip01 Spine2")), 0, &findings);
  EXPECT_EQ(report, "preflight: nothing will be lost\n");
  EXPECT_EQ(findings, 0);
}

TEST(Preflight, EachLossIsFoundWithItsFix) {
  // Arm's position goes from 10 at tick 0 to 12 at tick 640, so its distance to its parent
  // changes. Turner keeps position 5 and only rotates, and the expected "1 bone" shows that
  // rotation alone is not counted.
  std::string stretch = Bone("Bip01", "") + "," + Bone("Bip01 Spine", "Bip01") + "," +
                        Bone("Bip01 Spine1", "Bip01 Spine") + "," + Bone("Bip01 Spine2", "Bip01 Spine1") + "," +
                        Bone("Arm", "Bip01 Spine2",
                             "\"keys\": [{\"tick\": 0, \"position\": [10, 0, 0]}, {\"tick\": 640, \"position\": "
                             "[12, 0, 0]}]") +
                        "," +
                        Bone("Turner", "Bip01 Spine2",
                             "\"keys\": [{\"tick\": 0, \"position\": [0, 5, 0]}, {\"tick\": 640, \"position\": "
                             "[0, 5, 0], \"rotation\": [0, 0, 1, 90]}]") +
                        "," + SkinnedTriangle("Body", "Arm") + "," + SkinnedTriangle("Cap", "Turner");
  std::string mixamo = Bone("mixamorig:Hips", "") + "," + Bone("mixamorig:Spine", "mixamorig:Hips") + "," +
                       Bone("mixamorig:Spine1", "mixamorig:Spine") + "," + Bone("mixamorig:Spine2", "mixamorig:Spine1") +
                       "," + SkinnedTriangle("Body", "mixamorig:Spine2");
  // The extra "Bip01 Spine3 Twist" bone leads the report to name Bip01 Spine3 as missing and to
  // offer renaming the twist bone to it.
  std::string halfSpine = kSpine + "," + Bone("Bip01 Spine3 Twist", "Bip01 Spine2") + "," +
                          SkinnedTriangle("Body", "Bip01 Spine2");
  // Vertex 0 plus vertices 1 to 4096 make 4097, one more than the compiler takes.
  std::string manyVertices = "\"mesh\": {\"vertices\": [[0,0,0]";
  for (int i = 1; i < 4097; ++i) manyVertices += ",[" + std::to_string(i) + ",0,0]";
  manyVertices += "], \"faces\": [{\"v\": [0,1,2]}]}";
  // B0 to B129 form 130 bones, each parented to the one before.
  std::string chain = Bone("B0", "");
  for (int b = 1; b < 130; ++b) chain += "," + Bone("B" + std::to_string(b), "B" + std::to_string(b - 1));
  struct Case {
    const char* what;
    std::string scene;
    int64_t boundWithoutWeights;
    std::vector<std::string> shown;
  } cases[] = {
      {"a bone that stretches", SceneJson(stretch), 0,
       {"preflight: 1 finding\n", "1 bone changes its distance to its parent", "\"Arm\" (10 to 12)",
        "fix: compile to MD4 (-- -md4)"}},
      {"spine bones named otherwise", SceneJson(mixamo), 0,
       {"spine bones that the model does not have: \"Bip01 Spine1\", \"Bip01 Spine2\", so every torso weight "
        "will be 0",
        "fix: rename the spine bones: --rename \"mixamorig:Spine=Bip01 Spine\" --rename "
        "\"mixamorig:Spine1=Bip01 Spine1\" --rename \"mixamorig:Spine2=Bip01 Spine2\""}},
      {"one spine bone missing", SceneJson(halfSpine), 0,
       {"does not have: \"Bip01 Spine3\"\n", "--rename \"Bip01 Spine3 Twist=Bip01 Spine3\""}},
      {"one spine bone only", SceneJson(Bone("Bip01 Spine", "") + "," + SkinnedTriangle("Body", "Bip01 Spine")), 0,
       {"no torso:", "this model has 1, so every torso weight will be 0", "--rename \"OLD NAME=Bip01 Spine1\""}},
      {"a mesh named as a bone and no mesh left", SceneJson(kSpine + "," + TriangleNode("BoneShield")), 0,
       {"preflight: 2 findings\n", "mesh \"BoneShield\" is left out", "--rename \"BoneShield=Mesh BoneShield\"",
        "no mesh is left to export"}},
      {"too many vertices", SceneJson(kSpine + ",{\"name\": \"Big\", \"kind\": \"mesh\", " + manyVertices + "}"), 0,
       {"the meshes hold 4097 vertices; the compiler takes at most 4096"}},
      {"too many bones kept", SceneJson(kSpine + "," + chain + "," + SkinnedTriangle("Body", "B129")), 0,
       {"130 bones carry weights or tags, with their parents; the game's tables hold 128"}},
      {"vertices bound without weights", SceneJson(kSpine + "," + SkinnedTriangle("Body", "Bip01 Spine2")), 7,
       {"7 vertices of skinned meshes have no weight and were bound to their mesh's node",
        "fix: weight every vertex"}},
  };
  // Has is a substring test, so each expected piece may appear anywhere in the report. A failure
  // prints the whole report beside the missing piece.
  for (const Case& c : cases) {
    std::string report = Report(c.scene, c.boundWithoutWeights);
    for (const std::string& part : c.shown) EXPECT_TRUE(Has(report, part)) << c.what << ": " << part << "\n" << report;
  }
  // Bones that carry no weight are dropped by the compiler and do not count.
  std::string unused = Report(SceneJson(kSpine + "," + chain + "," + SkinnedTriangle("Body", "Bip01 Spine2")));
  EXPECT_FALSE(Has(unused, "tables hold 128")) << unused;
}

using PreflightHost = PluginTest;

TEST_F(PreflightHost, TheHostProgramPrintsTheReportBeforeTheExport) {
  // --no-process-start keeps the host program from starting the compiler, so the command ends
  // after the export.
  std::string output;
  int status = RunCommand(Quoted(TAVLIN_HOST_PROGRAM) + " --no-process-start " +
                              Quoted(TAVLIN_EXAMPLE_SCENES "/bending_strip.json") + " " + Quoted(Target()),
                          &output);
  EXPECT_EQ(status, 0) << output;
  // Both searches begin with a newline, so they match only at the start of a line; the report must
  // come before the first ANIM Export dialog.
  size_t report = output.find("\npreflight: ");
  ASSERT_NE(report, std::string::npos) << output;
  EXPECT_LT(report, output.find("\ndialog \"ANIM Export\"")) << output;
}

}  // namespace
