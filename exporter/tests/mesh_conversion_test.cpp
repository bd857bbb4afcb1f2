// Mesh conversion through the loaded plug-in: rigid and skinned vertices,
// corners, texture coordinates, material IDs, normals, global numbering and
// tables beyond the old fixed sizes.
#include <string>

#include "exporter/tests/plugin_harness.h"

using namespace host;

namespace {

using MeshConversion = PluginTest;

// Builds the JSON of a bone node; extra is spliced in after a comma only when it is not empty, so
// Bone("B0") yields {"name": "B0", "kind": "bone"}.
std::string Bone(const std::string& name, const std::string& extra = "") {
  return "{\"name\": \"" + name + "\", \"kind\": \"bone\"" + (extra.empty() ? "" : ", " + extra) + "}";
}

// A strip mesh of n vertices along x with faces (i, i+1, i+2).
std::string StripNode(const std::string& name, int n) {
  std::string vertices, faces;
  for (int i = 0; i < n; ++i) {
    // Vertex i lies at (i, i % 2, 0), so y alternates 0, 1, 0, ... and no strip triangle collapses
    // to a line.
    vertices += (i ? "," : "") + std::string("[") + std::to_string(i) + "," + std::to_string(i % 2) + ",0]";
    // A face starts at every vertex that has two more after it, so n vertices give n - 2 faces: 10
    // give 8 and 70 give 68.
    if (i + 2 < n) {
      faces += (i ? "," : "") + std::string("{\"v\": [") + std::to_string(i) + "," + std::to_string(i + 1) +
               "," + std::to_string(i + 2) + "]}";
    }
  }
  return "{\"name\": \"" + name + "\", \"kind\": \"mesh\", \"mesh\": {\"vertices\": [" + vertices +
         "], \"faces\": [" + faces + "]}}";
}

// One-triangle mesh "Skin" whose first vertex carries the given skin entry.
std::string SkinnedScene(const std::string& bones, const std::string& skinVertex,
                         const std::string& skinExtra = "") {
  // Only the first of the triangle's three vertices gets a skin entry and the other two are null;
  // skinExtra lands before "vertices" inside the skin object, so callers end it with a comma and a
  // space.
  return SceneJson(bones + "," + TriangleNode("Skin", "\"skin\": {" + skinExtra + "\"vertices\": [" +
                                                          skinVertex + ", null, null]}"),
                   0, 0);
}

// Under the key's 90-degree turn about z the frame's X axis becomes (0, 1, 0) and Y becomes (-1,
// 0, 0); the scale of 2 must not show in these axes, and OFFSET carries only the key's position
// (10, 0, 0).
TEST_F(MeshConversion, RigidVertexIsItsPositionInItsNodeFrame) {
  std::string node = TriangleNode(
      "Box",
      "\"keys\": [{\"tick\": 0, \"position\": [10, 0, 0], \"rotation\": [0, 0, 1, 90], \"scale\": [2, 2, 2]}],"
      "\"objectOffset\": {\"position\": [0, 0, 1]}");
  AnswerNoCompile();
  ASSERT_EQ(Export(SceneJson(node, 0, 0)), 1);
  std::vector<std::string> lines = FileLines(Target());
  EXPECT_EQ(Section(lines, "VERT 1"), (std::vector<std::string>{"NORMAL 0.000000 0.000000 1.000000",
                                                                  "BONES 1",
                                                                  "BONE 0 1.000000 1.000000 0.000000 1.000000"}));
  EXPECT_EQ(Section(lines, "NUMFACES 1"),
            std::vector<std::string>{"TRI 0 2 0.000000 0.000000 1 0.000000 0.000000 0 0.000000 0.000000"});
  // The frame record has the scale removed.
  EXPECT_EQ(Section(lines, "BONE 0"),
            (std::vector<std::string>{"OFFSET 10.000000 0.000000 0.000000", "X 0.000000 1.000000 0.000000",
                                      "Y -1.000000 0.000000 0.000000", "Z 0.000000 0.000000 1.000000"}));
}

TEST_F(MeshConversion, SkinWeights) {
  std::string tenBones, tenInfluences, tenLines;
  for (int i = 0; i < 10; ++i) {
    // Ten bones B0 to B9, each giving the first vertex a weight of 0.1 at offset (1, 2, 3).
    tenBones += (i ? "," : "") + Bone("B" + std::to_string(i));
    tenInfluences += (i ? "," : "") + std::string("{\"bone\": \"B") + std::to_string(i) +
                     "\", \"offset\": [1, 2, 3], \"weight\": 0.1}";
  }
  // Big has scale (2, 3, 4) and Small is hidden; the expected offsets are the given ones
  // multiplied by Big's scale component by component, so (1, 1, 1) becomes (2, 3, 4) and (1, -1,
  // 0.5) becomes (2, -3, 2).
  std::string scaled = Bone("Big", "\"keys\": [{\"tick\": 0, \"scale\": [2, 3, 4]}]") + "," +
                       Bone("Small", "\"hidden\": true");
  struct Case {
    const char* name;
    std::string scene;
    std::vector<std::string> vertex0;  // "BONES n" and the weight lines
    // The only message box expected when the export must fail, or nullptr when it must succeed.
    const char* error;
  } cases[] = {
      {"ten influences keep eight", SkinnedScene(tenBones, "{\"blend\": [" + tenInfluences + "]}"),
       {"BONES 8", "BONE 0 0.100000 1.000000 2.000000 3.000000", "BONE 1 0.100000 1.000000 2.000000 3.000000",
        "BONE 2 0.100000 1.000000 2.000000 3.000000", "BONE 3 0.100000 1.000000 2.000000 3.000000",
        "BONE 4 0.100000 1.000000 2.000000 3.000000", "BONE 5 0.100000 1.000000 2.000000 3.000000",
        "BONE 6 0.100000 1.000000 2.000000 3.000000", "BONE 7 0.100000 1.000000 2.000000 3.000000"},
       nullptr},
      {"scaled blended bone", SkinnedScene(scaled, "{\"blend\": [{\"bone\": \"Big\", \"offset\": [1, 1, 1], \"weight\": 0.7}]}"),
       {"BONES 1", "BONE 0 0.700000 2.000000 3.000000 4.000000"}, nullptr},
      {"scaled rigid bone", SkinnedScene(scaled, "{\"rigid\": \"Big\", \"offset\": [1, -1, 0.5]}"),
       {"BONES 1", "BONE 0 1.000000 2.000000 -3.000000 2.000000"}, nullptr},
      {"no vertex interface", SkinnedScene(scaled, "null"), {"BONES 0"}, nullptr},
      {"no export interface: rigid on its own node",
       SkinnedScene(scaled, "{\"rigid\": \"Big\"}", "\"exportInterface\": false, "),
       {"BONES 1", "BONE 1 1.000000 0.000000 0.000000 0.000000"}, nullptr},
      {"no context: rigid on its own node", SkinnedScene(scaled, "{\"rigid\": \"Big\"}", "\"context\": false, "),
       {"BONES 1", "BONE 1 1.000000 0.000000 0.000000 0.000000"}, nullptr},
      {"hidden bone", SkinnedScene(scaled, "{\"rigid\": \"Small\"}"), {},
       "Error|Found vertex attached to unused bone!|GetLastError() = 0"},
  };
  // In the ten-influence case only B0 to B7 are kept, and each weight is still written as 0.1
  // rather than raised so the eight sum to one.
  for (const Case& c : cases) {
    // Each case is a separate export, so the session is reset before its dialogs are answered.
    ResetUserSession();
    AnswerNoCompile();
    int answer = Export(c.scene);
    // A failing case must answer 0 and show exactly its one box; its file is not read.
    if (c.error != nullptr) {
      EXPECT_EQ(answer, 0) << c.name;
      EXPECT_EQ(MessageBoxes(), std::vector<std::string>{c.error}) << c.name;
      continue;
    }
    ASSERT_EQ(answer, 1) << c.name;
    std::vector<std::string> vertex = Section(FileLines(Target()), "VERT 0");
    ASSERT_FALSE(vertex.empty()) << c.name;
    // The first line of the vertex's section is skipped so that only BONES and the weight lines
    // are compared.
    EXPECT_EQ(std::vector<std::string>(vertex.begin() + 1, vertex.end()), c.vertex0) << c.name;
  }
}

// Corners are written in reverse order and each texture v as 1 - v: A's uv (0.5, 0.25) is written
// 0.500000 0.750000, (1, 0) as 1.000000 1.000000 and (0, 1) as 0.000000 0.000000.
TEST_F(MeshConversion, CornersTextureCoordinatesAndMaterials) {
  std::string a =
      "{\"name\": \"A\", \"mesh\": {\"vertices\": [[0,0,0],[1,0,0],[0,1,0],[1,1,0]],"
      " \"uvs\": [[0.5,0.25],[1,0],[0,1]],"
      " \"faces\": [{\"v\": [0,1,2], \"uv\": [0,1,2], \"material\": 3},"
      "             {\"v\": [1,3,2], \"uv\": [1,1,1], \"material\": 1},"
      "             {\"v\": [0,1,3], \"uv\": [2,2,2], \"material\": 3}]}}";
  // B has no uvs, so its corners carry zero coordinates, and it shares material 3 with A.
  std::string b = "{\"name\": \"B\", \"mesh\": {\"vertices\": [[0,0,0],[1,0,0],[0,1,0]],"
                  " \"faces\": [{\"v\": [0,1,2], \"material\": 3}]}}";
  AnswerNoCompile();
  ASSERT_EQ(Export(SceneJson(b + "," + a)), 1);
  std::vector<std::string> lines = FileLines(Target());
  EXPECT_EQ(Section(lines, "NUMMATERIALS 2"), (std::vector<std::string>{"MATERIAL 3 A", "MATERIAL 1 A"}));
  // B comes first in the scene, yet its face is written last with vertices 4 to 6, after A's four,
  // and material 3 is named after A.
  EXPECT_EQ(Section(lines, "NUMFACES 4"),
            (std::vector<std::string>{"TRI 3 2 0.000000 0.000000 1 1.000000 1.000000 0 0.500000 0.750000",
                                      "TRI 1 2 1.000000 1.000000 3 1.000000 1.000000 1 1.000000 1.000000",
                                      "TRI 3 3 0.000000 0.000000 1 0.000000 0.000000 0 0.000000 0.000000",
                                      "TRI 3 6 0.000000 0.000000 5 0.000000 0.000000 4 0.000000 0.000000"}));
}

// Surfaces are named after the object that first uses the material in
// conversion order, whatever order the walk visits the objects in.
TEST_F(MeshConversion, MaterialNamesFollowTheConvertedObjects) {
  // Zed comes first in the scene, yet Arm's material 1 is listed before Zed's material 0.
  std::string zed = TriangleNode("Zed");
  std::string arm = "{\"name\": \"Arm\", \"mesh\": {\"vertices\": [[0,0,0],[1,0,0],[0,1,0]],"
                    " \"faces\": [{\"v\": [0,1,2], \"material\": 1}]}}";
  AnswerNoCompile();
  ASSERT_EQ(Export(SceneJson(zed + "," + arm)), 1);
  EXPECT_EQ(Section(FileLines(Target()), "NUMMATERIALS 2"),
            (std::vector<std::string>{"MATERIAL 1 Arm", "MATERIAL 0 Zed"}));
}

// Nodes whose names differ only in letter case are converted under the one
// object-list name, and the material lines carry that name.
TEST_F(MeshConversion, MaterialNamesAreObjectListNames) {
  // Builds a one-triangle mesh node whose only face uses the given material.
  auto node = [](const std::string& name, int material) {
    return "{\"name\": \"" + name + "\", \"mesh\": {\"vertices\": [[0,0,0],[1,0,0],[0,1,0]],"
           " \"faces\": [{\"v\": [0,1,2], \"material\": " + std::to_string(material) + "}]}}";
  };
  AnswerNoCompile();
  // Body and BODY both appear under the name Body, and Zed's material 0 was already named by Body,
  // so no line names Zed.
  ASSERT_EQ(Export(SceneJson(node("Body", 0) + "," + node("BODY", 1) + "," + node("Zed", 0))), 1);
  EXPECT_EQ(Section(FileLines(Target()), "NUMMATERIALS 2"),
            (std::vector<std::string>{"MATERIAL 0 Body", "MATERIAL 1 Body"}));
}

// The first face's normal is (0, 0, 1) and the second's is (-1, 0, 0); only the pair (1, 1)
// averages them at vertex 1 to (-0.707107, 0, 0.707107), while (0, 0), (1, 2) and (3, 0) leave
// vertex 1 with (-1, 0, 0).
TEST_F(MeshConversion, NormalsFollowSmoothingGroups) {
  // Two faces around the edge 1-2: one in the plane z = 0, one in x = 1.
  struct Case {
    // The smoothing values of the first and second face.
    int first, second;
    const char* shared;  // normal of vertex 1
    const char* alone;   // normal of vertex 0, used by the first face only
  } cases[] = {
      {0, 0, "NORMAL -1.000000 0.000000 0.000000", "NORMAL 0.000000 0.000000 1.000000"},
      {1, 1, "NORMAL -0.707107 0.000000 0.707107", "NORMAL 0.000000 0.000000 1.000000"},
      {1, 2, "NORMAL -1.000000 0.000000 0.000000", "NORMAL 0.000000 0.000000 1.000000"},
      {3, 0, "NORMAL -1.000000 0.000000 0.000000", "NORMAL 0.000000 0.000000 1.000000"},
  };
  for (const Case& c : cases) {
    ResetUserSession();
    std::string node = "{\"name\": \"Fold\", \"mesh\": {\"vertices\": [[0,0,0],[1,0,0],[1,1,0],[1,0,1]],"
                       " \"faces\": [{\"v\": [0,1,2], \"smoothing\": " + std::to_string(c.first) +
                       "}, {\"v\": [1,3,2], \"smoothing\": " + std::to_string(c.second) + "}]}}";
    AnswerNoCompile();
    ASSERT_EQ(Export(SceneJson(node, 0, 0)), 1);
    std::vector<std::string> lines = FileLines(Target());
    EXPECT_EQ(Section(lines, "VERT 1")[0], c.shared) << c.first << "," << c.second;
    // Vertex 0 belongs only to the first face, so every case expects (0, 0, 1) there.
    EXPECT_EQ(Section(lines, "VERT 0")[0], c.alone) << c.first << "," << c.second;
  }
}

TEST_F(MeshConversion, NumberingRunsOverAllObjects) {
  AnswerNoCompile();
  // A has 10 vertices and 8 faces and B has 20 and 18, so 26 faces are written and B's vertices
  // are numbered 10 to 29.
  ASSERT_EQ(Export(SceneJson(StripNode("A", 10) + "," + StripNode("B", 20), 0, 0)), 1);
  std::vector<std::string> faces = Section(FileLines(Target()), "NUMFACES 26");
  ASSERT_EQ(faces.size(), 26u);
  // faces[8] is B's first face, local corners 0, 1, 2 shifted by 10 and written in reverse;
  // faces[25] is B's last, local 17 to 19 becoming 27 to 29.
  EXPECT_EQ(faces[8], "TRI 0 12 0.000000 0.000000 11 0.000000 0.000000 10 0.000000 0.000000");
  EXPECT_EQ(faces[25], "TRI 0 29 0.000000 0.000000 28 0.000000 0.000000 27 0.000000 0.000000");
}

// More objects, vertices and faces than the old fixed tables held, and a
// long name, all reach the file.
TEST_F(MeshConversion, TablesGrowWithTheScene) {
  std::string nodes;
  // 33 strips of 70 vertices plus one of 3 give 2313 vertices and 33 * 68 + 1 = 2245 faces.
  for (int i = 0; i < 33; ++i) nodes += (i ? "," : "") + StripNode("Part" + std::to_string(i), 70);
  std::string longName(150, 'n');
  nodes += "," + StripNode(longName, 3);
  AnswerNoCompile();
  ASSERT_EQ(Export(SceneJson(nodes, 0, 0)), 1);
  std::vector<std::string> lines = FileLines(Target());
  EXPECT_EQ(Section(lines, "NUMVERTS 2313").size(), 4u);
  EXPECT_EQ(Section(lines, "NUMFACES 2245").size(), 2245u);
  // All strips use material 0, and its line carries the 150-character name whole.
  EXPECT_EQ(Section(lines, "NUMMATERIALS 1"), std::vector<std::string>{"MATERIAL 0 " + longName});
}

TEST_F(MeshConversion, MoreMaterialsThanObjectsStopTheExport) {
  std::string node = "{\"name\": \"Two\", \"mesh\": {\"vertices\": [[0,0,0],[1,0,0],[0,1,0]],"
                     " \"faces\": [{\"v\": [0,1,2], \"material\": 0}, {\"v\": [0,2,1], \"material\": 1}]}}";
  AnswerNoCompile();
  // The export still answers 1, but the one error box appears, no target file is written and the
  // progress window is closed.
  EXPECT_EQ(Export(SceneJson(node)), 1);
  EXPECT_EQ(MessageBoxes(), std::vector<std::string>{"Error|Cannot export objects with more than one UV "
                                                     "map!|Make sure that each object has only one UV map!"});
  EXPECT_FALSE(Exists(Target()));
  EXPECT_TRUE(WasShown("window closed \"Exporting '" + Target() + "'\""));
}

}  // namespace
