// The glTF export: the files of the example, of a generated character of
// about 3,900 vertices and of a real model imported from a model file pass
// the Khronos validator, and re-imported with
// tinygltf and skinned as a viewer skins them, their vertices land where the
// MD4 file's own bone matrices put them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>

#include <tiny_gltf.h>

#include "formats/model_pose.h"
#include "tests/example_models.h"
#include "tests/test_support.h"
#include "tools/inspect/gltf_export.h"
#include "tools/inspect/joint_transforms.h"

using namespace corvask;
using namespace common;

namespace {

// The fixture supplies the scratch directory through Dir().
class InspectGltf : public CompilerTest {};

template <typename T>
std::vector<T> AccessorValues(const tinygltf::Model& model, int index, int components) {
  const tinygltf::Accessor& accessor = model.accessors[index];
  const tinygltf::BufferView& view = model.bufferViews[accessor.bufferView];
  const unsigned char* data = model.buffers[view.buffer].data.data() + view.byteOffset + accessor.byteOffset;
  std::vector<T> values(accessor.count * components);
  std::memcpy(values.data(), data, values.size() * sizeof(T));
  return values;
}

Affine NodeMatrix(const tinygltf::Node& node, const std::vector<double>& t, const std::vector<double>& r,
                  const std::vector<double>& s) {
  if (!node.matrix.empty()) {
    Affine m;
    // glTF stores a node matrix as 16 column-major values, which are copied as they are.
    std::copy(node.matrix.begin(), node.matrix.end(), m.begin());
    return m;
  }
  double x = r[0], y = r[1], z = r[2], w = r[3];
  // This is the rotation matrix of the unit quaternion (x, y, z, w). For example, (0, 0, 0, 1)
  // gives the identity matrix.
  double rotation[3][3] = {{1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w)},
                           {2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w)},
                           {2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y)}};
  Affine m{};
  for (int column = 0; column < 3; ++column) {
    // The matrix is column-major, so each column of the rotation is scaled by its own scale
    // component. Translation goes in elements 12 to 14.
    for (int row = 0; row < 3; ++row) m[column * 4 + row] = rotation[row][column] * s[column];
  }
  for (int i = 0; i < 3; ++i) m[12 + i] = t[i];
  m[15] = 1;
  return m;
}

// Every node's global matrix at the time, the animation sampled linearly
// (rotations normalised after the blend) as a viewer does.
std::vector<Affine> GlobalMatrices(const tinygltf::Model& model, double time) {
  size_t count = model.nodes.size();
  std::vector<std::vector<double>> t(count), r(count), s(count);
  for (size_t n = 0; n < count; ++n) {
    const tinygltf::Node& node = model.nodes[n];
    // Missing properties take the glTF defaults: zero translation, the identity quaternion and
    // unit scale.
    t[n] = node.translation.empty() ? std::vector<double>{0, 0, 0} : node.translation;
    r[n] = node.rotation.empty() ? std::vector<double>{0, 0, 0, 1} : node.rotation;
    s[n] = node.scale.empty() ? std::vector<double>{1, 1, 1} : node.scale;
  }
  for (const tinygltf::Animation& animation : model.animations) {
    for (const tinygltf::AnimationChannel& channel : animation.channels) {
      const tinygltf::AnimationSampler& sampler = animation.samplers[channel.sampler];
      std::vector<float> times = AccessorValues<float>(model, sampler.input, 1);
      int width = channel.target_path == "rotation" ? 4 : 3;
      std::vector<float> values = AccessorValues<float>(model, sampler.output, width);
      size_t k = 0;
      while (k + 2 < times.size() && times[k + 1] <= time) ++k;
      // With k = 1 in that example, u = (0.07 − 0.05) / 0.05 = 0.4. Clamping holds the end values
      // before the first key and after the last, and a single key gives u = 0.
      double u = times.size() < 2 ? 0 : std::clamp((time - times[k]) / (times[k + 1] - times[k]), 0.0, 1.0);
      std::vector<double> value(width);
      for (int i = 0; i < width; ++i) {
        // With only one key, b equals a, so the value stays at that key.
        double a = values[k * width + i], b = times.size() < 2 ? a : values[(k + 1) * width + i];
        value[i] = a + (b - a) * u;
      }
      if (width == 4) {
        double length = std::sqrt(value[0] * value[0] + value[1] * value[1] + value[2] * value[2] + value[3] * value[3]);
        // The linear blend of two unit quaternions is shorter than unit length, so it is scaled
        // back to length 1.
        for (double& c : value) c /= length;
      }
      (channel.target_path == "translation" ? t : channel.target_path == "rotation" ? r : s)[channel.target_node] = value;
    }
  }
  // Parents are found from the children lists. A node that appears in no list keeps -1 and counts
  // as a root.
  std::vector<int> parent(count, -1);
  for (size_t n = 0; n < count; ++n) {
    for (int child : model.nodes[n].children) parent[child] = static_cast<int>(n);
  }
  std::vector<Affine> global(count);
  std::vector<bool> done(count, false);
  // Memoised recursion places a node's parent before the node, so global[parent] is final when it
  // is multiplied by the local matrix. Because of this the nodes can be visited in any order.
  std::function<void(int)> place = [&](int n) {
    if (done[n]) return;
    Affine local = NodeMatrix(model.nodes[n], t[n], r[n], s[n]);
    if (parent[n] >= 0) {
      place(parent[n]);
      local = Multiply(global[parent[n]], local);
    }
    global[n] = local;
    done[n] = true;
  };
  for (size_t n = 0; n < count; ++n) place(static_cast<int>(n));
  return global;
}

// Skinned positions of one mesh, turned back from glTF's Y up to Z up.
std::vector<Vec3> SkinnedMesh(const tinygltf::Model& model, int nodeIndex, const std::vector<Affine>& global) {
  const tinygltf::Node& node = model.nodes[nodeIndex];
  // Only the first primitive of the mesh is skinned.
  const tinygltf::Primitive& primitive = model.meshes[node.mesh].primitives[0];
  const tinygltf::Skin& skin = model.skins[node.skin];
  // Each joint's skinning matrix is its global matrix multiplied by its inverse bind matrix.
  std::vector<float> inverseBind = AccessorValues<float>(model, skin.inverseBindMatrices, 16);
  std::vector<Affine> joints;
  for (size_t j = 0; j < skin.joints.size(); ++j) {
    Affine ibm;
    std::copy(inverseBind.begin() + 16 * j, inverseBind.begin() + 16 * (j + 1), ibm.begin());
    joints.push_back(Multiply(global[skin.joints[j]], ibm));
  }
  std::vector<float> positions = AccessorValues<float>(model, primitive.attributes.at("POSITION"), 3);
  std::vector<Vec3> out(positions.size() / 3);
  // Influence sets JOINTS_0/WEIGHTS_0, JOINTS_1/WEIGHTS_1 and so on are read until one is missing.
  // Each weighted joint adds its share of the transformed position.
  for (int set = 0; primitive.attributes.count("JOINTS_" + std::to_string(set)); ++set) {
    std::vector<uint16_t> jointIndex =
        AccessorValues<uint16_t>(model, primitive.attributes.at("JOINTS_" + std::to_string(set)), 4);
    std::vector<float> weights = AccessorValues<float>(model, primitive.attributes.at("WEIGHTS_" + std::to_string(set)), 4);
    for (size_t v = 0; v < out.size(); ++v) {
      for (int k = 0; k < 4; ++k) {
        double w = weights[v * 4 + k];
        if (w == 0) continue;
        std::array<double, 3> p = TransformPoint(joints[jointIndex[v * 4 + k]],
                                                 {positions[v * 3], positions[v * 3 + 1], positions[v * 3 + 2]});
        out[v].x += float(w * p[0]);
        // Y-up is mapped back to Z-up as (x, −z, y). For example, the glTF point (1, 2, 3) becomes
        // (1, −3, 2).
        out[v].y += float(w * -p[2]);
        out[v].z += float(w * p[1]);
      }
    }
  }
  return out;
}

void ExpectValid(const std::string& path) {
  // The validator script runs under node with the exported file as its argument, and its standard
  // output is collected as the report.
  std::string command = std::string("node '") + CORVASK_GLTF_CHECK + "' '" + path + "'";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string report;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe)) report += buffer;
  int status = pclose(pipe);
  // The validator must exit with status 0 and report zero errors.
  EXPECT_EQ(status, 0) << report << "(the validator comes with tools/bootstrap.sh)";
  EXPECT_NE(report.find(": 0 errors"), std::string::npos) << report;
}

// Exports the MD4 file, validates it, and compares the re-imported skinned
// positions at the first, a middle and the last frame with the file's own.
void CheckAgainstMd4(const std::string& md4Path, const std::string& glbPath) {
  AnimatedModel md4 = LoadModelOrFail(md4Path);
  const double fps = 20;
  // WriteGltf returns an empty string on success. The same rate of 20 per second is used below to
  // turn frame numbers into sample times.
  ASSERT_EQ(WriteGltf(md4, GltfExportOptions{fps}, glbPath), "");
  ExpectValid(glbPath);

  tinygltf::Model gltf;
  tinygltf::TinyGLTF loader;
  std::string error, warning;
  ASSERT_TRUE(loader.LoadBinaryFromFile(&gltf, &error, &warning, glbPath)) << error;
  ASSERT_EQ(gltf.animations.size(), 1u);
  // Nodes that carry a mesh are looked up by name. Each MD4 surface must have one, with a material
  // of the same name and one texture coordinate per vertex.
  std::map<std::string, int> meshNodes;
  for (size_t n = 0; n < gltf.nodes.size(); ++n) {
    if (gltf.nodes[n].mesh >= 0) meshNodes[gltf.nodes[n].name] = static_cast<int>(n);
  }
  for (const ModelSurface& surface : md4.surfaces) {
    ASSERT_TRUE(meshNodes.count(surface.name)) << surface.name;
    const tinygltf::Primitive& primitive = gltf.meshes[gltf.nodes[meshNodes[surface.name]].mesh].primitives[0];
    EXPECT_EQ(gltf.materials[primitive.material].name, surface.name);
    EXPECT_EQ(gltf.accessors[primitive.attributes.at("TEXCOORD_0")].count, surface.vertices.size());
  }

  // The tolerance scales with the model. Bounds over every frame and surface give its largest
  // extent, and a model 200 units across allows an error of 0.02.
  Bounds all;
  for (const std::vector<BonePose>& frame : md4.frames) {
    for (const ModelSurface& surface : md4.surfaces) {
      for (const Vec3& p : SkinSurface(frame, surface)) all.Add(p);
    }
  }
  double size = std::max({all.maxs.x - all.mins.x, all.maxs.y - all.mins.y, all.maxs.z - all.mins.z});
  int last = static_cast<int>(md4.frames.size()) - 1;
  // With 30 frames these are frames 0, 14 and 29. Frame 14 is sampled at 14 / 20 = 0.7 s.
  for (int frame : {0, last / 2, last}) {
    std::vector<Affine> global = GlobalMatrices(gltf, frame / fps);
    double worst = 0;
    for (const ModelSurface& surface : md4.surfaces) {
      std::vector<Vec3> expected = SkinSurface(md4.frames[frame], surface);
      std::vector<Vec3> found = SkinnedMesh(gltf, meshNodes[surface.name], global);
      ASSERT_EQ(found.size(), expected.size());
      for (size_t v = 0; v < found.size(); ++v) {
        worst = std::max({worst, double(std::fabs(found[v].x - expected[v].x)),
                          double(std::fabs(found[v].y - expected[v].y)), double(std::fabs(found[v].z - expected[v].z))});
      }
    }
    EXPECT_LT(worst, 1e-4 * size) << "frame " << frame << ", model size " << size;
  }
}

TEST_F(InspectGltf, ExampleMatchesTheMd4Skinning) {
  CheckAgainstMd4(CompileExampleModel(Dir(), "hero", {}, {"-md4"}), Dir() + "/hero.glb");
}

TEST_F(InspectGltf, LargeGeneratedCharacterMatchesTheMd4Skinning) {
  CheckAgainstMd4(CompileExampleModel(Dir(), "crowd", {"--segments", "104"}, {"-md4"}), Dir() + "/crowd.glb");
}

TEST_F(InspectGltf, ImportedRealModelMatchesTheMd4Skinning) {
#ifdef TAVLIN_HOST_PROGRAM
  const std::string source = "/usr/share/assimp/models/X/BCN_Epileptic.X";
  // The test is skipped when the model file is absent. Otherwise the host program converts it and
  // compiles it to MD4 in the scratch directory.
  if (!std::filesystem::exists(source)) GTEST_SKIP() << "assimp-testmodels is not installed";
  const std::string command = std::string("'") + TAVLIN_HOST_PROGRAM + "' '" + source + "' '" + Dir() +
                              "/epileptic.skl' --compile -- -md4 >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  CheckAgainstMd4(Dir() + "/epileptic.md4", Dir() + "/epileptic.glb");
#else
  GTEST_SKIP() << "the host program is not part of this build";
#endif
}

TEST_F(InspectGltf, MdsExportKeepsTheSkeletonAndTheTags) {
  AnimatedModel mds = LoadModelOrFail(CompileExampleModel(Dir(), "hero", {}, {}));
  std::string path = Dir() + "/hero_mds.glb";
  ASSERT_EQ(WriteGltf(mds, GltfExportOptions{30}, path), "");
  ExpectValid(path);
  tinygltf::Model gltf;
  tinygltf::TinyGLTF loader;
  std::string error, warning;
  ASSERT_TRUE(loader.LoadBinaryFromFile(&gltf, &error, &warning, path)) << error;
  std::map<std::string, int> byName;
  for (size_t n = 0; n < gltf.nodes.size(); ++n) byName[gltf.nodes[n].name] = static_cast<int>(n);
  ASSERT_EQ(gltf.skins.size(), 1u);
  EXPECT_EQ(gltf.skins[0].joints.size(), mds.bones.size());
  // Joints nest as the bones do; each tag hangs under its bone.
  const tinygltf::Node& spine = gltf.nodes[byName.at("Bip01 Spine")];
  EXPECT_NE(std::find(spine.children.begin(), spine.children.end(), byName.at("Bip01 L Thigh")), spine.children.end());
  for (const ModelTag& tag : mds.tags) {
    // A tag's bone index selects the skin joint, which gives the index of the bone's node.
    int bone = gltf.skins[0].joints[tag.boneIndex];
    int found = 0;
    // Children with the tag's name and no mesh are counted, and exactly one must exist.
    for (int child : gltf.nodes[bone].children) found += gltf.nodes[child].name == tag.name && gltf.nodes[child].mesh < 0;
    EXPECT_EQ(found, 1) << tag.name;
  }
  // Thirty frames at 30 per second end at 29/30 seconds.
  const tinygltf::Accessor& times = gltf.accessors[gltf.animations[0].samplers[0].input];
  EXPECT_EQ(times.count, 30u);
  EXPECT_NEAR(times.maxValues[0], 29.0 / 30, 1e-6);
}

}  // namespace
