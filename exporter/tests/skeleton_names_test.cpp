// Names that the skeleton text cannot carry as plain words (blanks, bytes
// above 127, quotes, backslashes, commas, comment starts, line breaks) come
// back exactly after an export and a compile: bone, surface and tag names
// read from the compiled MDS file. Plain names stay plain in the text.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>
#include <vector>

#include "exporter/tests/plugin_harness.h"
#include "formats/model_files.h"

using namespace corvask;

namespace {

using SkeletonNames = PluginTest;
using nlohmann::json;

// Bones in one chain from the root, each a child of the one before.
const std::vector<std::string> kChain = {
    "Bip01",
    "Bip01 Spine",
    "  lead, \"q\" \\ ; // x",
    "\xC3\x84rm links",
    "\"Quote-led\" name",
    "tag_hand, right",
    "line\nbreak",
    "ends in cr\r",
};

// Meshes, each with its own material ID: the first skinned to the chain's
// last bone, the tag marker to the root bone, the others rigid on their own
// nodes.
const std::vector<std::string> kMeshes = {
    "Body Mesh", "\xC3\x84rm,piece;x//y", "back\\slash \"q\"", "tag_head \"top\"", "Plain",
};

json Triangle(const std::string& name, int material) {
  return {{"name", name},
          {"kind", "mesh"},
          {"mesh",
           {{"vertices", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}},
            {"faces", {{{"v", {0, 1, 2}}, {"smoothing", 1}, {"material", material}}}}}}};
}

std::string NamesScene() {
  json nodes = json::array();
  for (size_t b = 0; b < kChain.size(); ++b) {
    json bone = {{"name", kChain[b]}, {"kind", "bone"}};
    if (b > 0) bone["parent"] = kChain[b - 1];
    nodes.push_back(bone);
  }
  for (size_t m = 0; m < kMeshes.size(); ++m) {
    json mesh = Triangle(kMeshes[m], static_cast<int>(m));
    if (m == 0 || kMeshes[m].rfind("tag_", 0) == 0) {
      const std::string& bone = m == 0 ? kChain.back() : kChain.front();
      json weights = json::array();
      for (const json& offset : mesh["mesh"]["vertices"]) {
        weights.push_back({{"blend", {{{"bone", bone}, {"offset", offset}, {"weight", 1}}}}});
      }
      mesh["skin"] = {{"vertices", weights}};
    }
    nodes.push_back(mesh);
  }
  return json({{"ticksPerFrame", 160}, {"frameRate", 30}, {"animationRange", {0, 160}}, {"nodes", nodes}}).dump();
}

bool Holds(const std::vector<std::string>& list, const std::string& name) {
  return std::find(list.begin(), list.end(), name) != list.end();
}

TEST_F(SkeletonNames, AwkwardNamesSurviveExportAndCompile) {
  Answer({{"ANIM Export", {}, "OK"}, {"MDS Compile", {}, "YES"}, {"Level of Detail (LOD)", {}, "OK"}});
  ASSERT_EQ(Export(NamesScene()), 1);

  // Plain names stay as they are.
  std::vector<std::string> lines = FileLines(Target());
  EXPECT_TRUE(Holds(lines, "BONE 1 0 Bip01 Spine"));
  EXPECT_TRUE(Holds(lines, "MATERIAL 4 Plain"));

  std::string output;
  ASSERT_EQ(RunCommand(Quoted(TAVLIN_PLUGINS_DIR "corvask.dll") + " " + Quoted(Dir() + "/model"), &output), 0)
      << output;
  MdsFile mds;
  ASSERT_EQ(ReadMdsFile(Dir() + "/model.mds", mds), "");

  std::vector<std::string> bones, surfaces, tags;
  for (const MdsBone& bone : mds.bones) bones.push_back(bone.name);
  for (const MdsSurface& surface : mds.surfaces) surfaces.push_back(surface.name);
  for (const MdsTag& tag : mds.tags) tags.push_back(tag.name);
  for (const std::string& name : kChain) EXPECT_TRUE(Holds(bones, name)) << "bone " << name;
  for (const std::string& name : kMeshes) {
    if (name.rfind("tag_", 0) != 0) {
      EXPECT_TRUE(Holds(surfaces, name)) << "surface " << name;
    }
  }
  EXPECT_TRUE(Holds(tags, "tag_hand, right"));
  EXPECT_TRUE(Holds(tags, "tag_head \"top\""));
}

}  // namespace
