// Real model files from Assimp's test models go through tavlin-host in one
// command each to MDS, MD4 and base frame. The MD4 file's skinned positions
// at three frames must equal Assimp's own skinning of the source at the
// same times (after the up-axis turn, with the compiler's weight reduction),
// its model vertex count the distinct (position, skin) pairs of the meshes,
// its surface names the mesh names. Bad input stops before anything is
// written.
#include <assimp/Importer.hpp>
#include <assimp/scene.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <limits>
#include <fstream>
#include <map>
#include <set>
#include <tuple>

#include "exporter/model_import/model_reader.h"
#include "exporter/model_import/time_base.h"
#include "exporter/tests/plugin_harness.h"
#include "formats/animated_model.h"
#include "formats/model_pose.h"

using namespace common;
using namespace corvask;
using namespace host;

namespace {

// Directory of Assimp's test models; the parameterised test skips when it is missing.
const std::string kModels = "/usr/share/assimp/models/";

struct ModelCase {
  const char* file;
  // When set, GlobalAt turns the model's root from y up to z up before positions are compared.
  bool yUp;                               // turned to z up on import
  std::vector<std::string> surfaceNames;  // by mesh index
  int sampleRate;                         // 0: the frame rate
  const char* options;                    // more options for tavlin-host
};

// surfaceNames are in mesh order: the test looks up each file surface's name here and uses its
// position as the Assimp mesh index.
const ModelCase kCases[] = {
    {"X/BCN_Epileptic.X", true, {"Torso", "Head", "Legs"}, 0, ""},
    {"X/Testwuson.X", true, {"Wuson"}, 0, ""},
    {"FBX/animation_with_skeleton.fbx", true, {"Cube.001"}, 0, ""},
    {"FBX/huesitos.fbx", true, {"Cylinder"}, 0, ""},
    {"glTF2/simple_skin/simple_skin.gltf", true, {"meshes[0]"}, 0, ""},
    // One still frame: three samples within it.
    {"SMD/WusonSMD.smd", false, {"<SMD_root>_2"}, 75, ""},
    // 2,752 frames at 120 per second; the first 501 keep the test short.
    {"BVH/01_01.bvh", true, {"Hips_2"}, 0, "--stop 500"},
    {"Collada/box_nested_animation.dae", true, {"Cube-mesh"}, 0, ""},
};

// ---- Assimp's own evaluation of the source ----

template <typename Key>
size_t SpanOf(const Key* keys, unsigned count, double t) {
  // Index of the last key whose time is at most t, scanning from the front; callers only ask for t
  // strictly between the first and last key times, where i + 1 is always a key. For key times 0,
  // 10, 20 and t = 15 it returns 1.
  size_t i = 0;
  while (i + 1 < count && keys[i + 1].mTime <= t) ++i;
  return i;
}

// A channel with no keys keeps the rest value; t is clamped to the first and last keys and
// interpolated linearly between them, so keys at times 0 and 10 holding 0 and 4 give 1 at t = 2.5.
aiVector3D VectorAt(const aiVectorKey* keys, unsigned count, double t, const aiVector3D& rest) {
  if (count == 0) return rest;
  if (t <= keys[0].mTime) return keys[0].mValue;
  if (t >= keys[count - 1].mTime) return keys[count - 1].mValue;
  size_t i = SpanOf(keys, count, t);
  float f = static_cast<float>((t - keys[i].mTime) / (keys[i + 1].mTime - keys[i].mTime));
  return keys[i].mValue + (keys[i + 1].mValue - keys[i].mValue) * f;
}

// Same clamping as VectorAt, with Assimp's quaternion interpolation between the two keys and the
// result normalised.
aiQuaternion RotationAt(const aiQuatKey* keys, unsigned count, double t, const aiQuaternion& rest) {
  if (count == 0) return rest;
  if (t <= keys[0].mTime) return keys[0].mValue;
  if (t >= keys[count - 1].mTime) return keys[count - 1].mValue;
  size_t i = SpanOf(keys, count, t);
  float f = static_cast<float>((t - keys[i].mTime) / (keys[i + 1].mTime - keys[i].mTime));
  aiQuaternion q;
  aiQuaternion::Interpolate(q, keys[i].mValue, keys[i + 1].mValue, f);
  return q.Normalize();
}

// A channel applies only to the node FindNode returns for its name, so when names repeat only the
// first match in the hierarchy is animated; components without keys fall back to the node's
// decomposed rest transform, and a node without a channel or animation keeps its rest matrix.
aiMatrix4x4 LocalAt(const aiScene& model, const aiAnimation* animation, const aiNode* node, double t) {
  if (animation != nullptr) {
    for (unsigned c = 0; c < animation->mNumChannels; ++c) {
      const aiNodeAnim* ch = animation->mChannels[c];
      if (ch->mNodeName != node->mName || model.mRootNode->FindNode(ch->mNodeName) != node) continue;
      aiVector3D restScale, restPosition;
      aiQuaternion restRotation;
      node->mTransformation.Decompose(restScale, restRotation, restPosition);
      return aiMatrix4x4(VectorAt(ch->mScalingKeys, ch->mNumScalingKeys, t, restScale),
                         RotationAt(ch->mRotationKeys, ch->mNumRotationKeys, t, restRotation),
                         VectorAt(ch->mPositionKeys, ch->mNumPositionKeys, t, restPosition));
    }
  }
  return node->mTransformation;
}

// Global transform by recursion up to the root, each parent's matrix on the left of its child's
// local matrix.
aiMatrix4x4 GlobalAt(const aiScene& model, const aiAnimation* animation, const aiNode* node, double t,
                     bool yUp) {
  if (node->mParent != nullptr) {
    return GlobalAt(model, animation, node->mParent, t, yUp) * LocalAt(model, animation, node, t);
  }
  aiMatrix4x4 turn;  // (x, y, z) to (x, -z, y) for a y-up model
  // Rows (1, 0, 0), (0, 0, -1), (0, 1, 0): the y-up direction (0, 1, 0) goes to (0, 0, 1).
  if (yUp) turn = aiMatrix4x4(1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1);
  return turn * LocalAt(model, animation, node, t);
}

// Depth-first search for the first node listing the mesh; nullptr when no node does.
const aiNode* NodeOfMesh(const aiNode* node, unsigned mesh) {
  for (unsigned i = 0; i < node->mNumMeshes; ++i) {
    if (node->mMeshes[i] == mesh) return node;
  }
  for (unsigned i = 0; i < node->mNumChildren; ++i) {
    if (const aiNode* found = NodeOfMesh(node->mChildren[i], mesh)) return found;
  }
  return nullptr;
}

// Skinned positions of every vertex of the mesh at time t, with the
// compiler's weight reduction: normalised, weights of 0.01 or less dropped,
// the eight heaviest kept, normalised again. A vertex without weights, and
// every vertex of a mesh without bones, follows the mesh's node.
std::vector<aiVector3D> SkinnedAt(const aiScene& model, const aiAnimation* animation, unsigned m, double t,
                                  bool yUp) {
  const aiMesh& mesh = *model.mMeshes[m];
  std::vector<std::vector<std::pair<float, unsigned>>> influences(mesh.mNumVertices);
  for (unsigned b = 0; b < mesh.mNumBones; ++b) {
    for (unsigned w = 0; w < mesh.mBones[b]->mNumWeights; ++w) {
      const aiVertexWeight& vw = mesh.mBones[b]->mWeights[w];
      // Regroups Assimp's per-bone weight lists into (weight, bone index) pairs per vertex.
      influences[vw.mVertexId].push_back({vw.mWeight, b});
    }
  }
  std::vector<aiMatrix4x4> skinning(mesh.mNumBones);
  for (unsigned b = 0; b < mesh.mNumBones; ++b) {
    const aiNode* bone = model.mRootNode->FindNode(mesh.mBones[b]->mName);
    // The bone's global transform at t times its offset matrix carries a mesh-space vertex to its
    // posed place.
    skinning[b] = GlobalAt(model, animation, bone, t, yUp) * mesh.mBones[b]->mOffsetMatrix;
  }
  // Vertices without weights use the mesh node's global transform instead.
  aiMatrix4x4 rigid = GlobalAt(model, animation, NodeOfMesh(model.mRootNode, m), t, yUp);

  std::vector<aiVector3D> out(mesh.mNumVertices);
  for (unsigned v = 0; v < mesh.mNumVertices; ++v) {
    // Copied, because it is sorted below.
    auto list = influences[v];
    if (list.empty()) {
      out[v] = rigid * mesh.mVertices[v];
      continue;
    }
    // Heaviest first; the stable sort keeps bone order among equal weights, which decides which
    // ones survive the limit of eight.
    std::stable_sort(list.begin(), list.end(), [](auto& a, auto& b) { return a.first > b.first; });
    float sum = 0;
    for (auto& [w, b] : list) sum += w;
    std::vector<std::pair<float, unsigned>> kept;
    float keptSum = 0;
    for (auto& [w, b] : list) {
      // With raw weights 0.5, 0.3, 0.195 and 0.005 the sum is 1, the 0.005 share is dropped and
      // the rest are divided by keptSum 0.995; a ninth share above 0.01 is skipped.
      if (w / sum <= 0.01f || kept.size() == 8) continue;
      kept.push_back({w / sum, b});
      keptSum += w / sum;
    }
    aiVector3D p;
    for (auto& [w, b] : kept) p += (skinning[b] * mesh.mVertices[v]) * (w / keptSum);
    out[v] = p;
  }
  return out;
}

// Distinct (position, skin) pairs of the meshes with triangles.
size_t DistinctVertices(const aiScene& model) {
  // Counts, mesh by mesh, vertices that differ in position or in their set of (bone name, weight)
  // pairs; the same position in two meshes counts twice.
  size_t count = 0;
  for (unsigned m = 0; m < model.mNumMeshes; ++m) {
    const aiMesh& mesh = *model.mMeshes[m];
    std::vector<std::set<std::pair<std::string, float>>> skins(mesh.mNumVertices);
    for (unsigned b = 0; b < mesh.mNumBones; ++b) {
      for (unsigned w = 0; w < mesh.mBones[b]->mNumWeights; ++w) {
        skins[mesh.mBones[b]->mWeights[w].mVertexId].insert(
            {mesh.mBones[b]->mName.C_Str(), mesh.mBones[b]->mWeights[w].mWeight});
      }
    }
    std::set<std::tuple<float, float, float, std::set<std::pair<std::string, float>>>> distinct;
    for (unsigned v = 0; v < mesh.mNumVertices; ++v) {
      const aiVector3D& p = mesh.mVertices[v];
      distinct.insert({p.x + 0.0f, p.y + 0.0f, p.z + 0.0f, skins[v]});
    }
    count += distinct.size();
  }
  return count;
}

using Track = std::array<float, 9>;  // a vertex's positions in three frames

// The largest distance (largest coordinate difference) from a track of
// from to its nearest track of to; beyond tolerance it reads as infinity.
float FarthestFromNearest(const std::vector<Track>& from, std::vector<Track> to, float tolerance) {
  // Sorting orders the tracks by first coordinate, so the candidates within tolerance in x form
  // one run starting at lower_bound.
  std::sort(to.begin(), to.end());
  float worst = 0;
  for (const Track& p : from) {
    float best = std::numeric_limits<float>::infinity();
    auto q = std::lower_bound(to.begin(), to.end(), Track{p[0] - tolerance});
    // Tracks outside that x window are not measured, so a track with no near neighbour keeps best
    // at infinity and makes the result infinity.
    for (; q != to.end() && (*q)[0] <= p[0] + tolerance; ++q) {
      float d = 0;
      // Distance is the largest of the nine coordinate differences.
      for (int i = 0; i < 9; ++i) d = std::max(d, std::fabs(p[i] - (*q)[i]));
      best = std::min(best, d);
    }
    worst = std::max(worst, best);
  }
  // An empty from gives 0.
  return worst;
}

int NumVertsOfSkeleton(const std::string& path) {
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    // rfind at position 0 tests that the line starts with NUMVERTS; the first such line gives the
    // count, and -1 means none was found or the file could not be read.
    if (line.rfind("NUMVERTS ", 0) == 0) return std::stoi(line.substr(9));
  }
  return -1;
}

using ModelImport = PluginTest;

class RealModel : public PluginTest, public ::testing::WithParamInterface<ModelCase> {};

TEST_P(RealModel, CompilesAndSkinsAsAssimpDoes) {
  if (!std::filesystem::exists(kModels)) GTEST_SKIP() << "assimp-testmodels is not installed";
  const ModelCase& c = GetParam();
  const std::string source = kModels + c.file;
  const std::string target = Dir() + "/out/model.skl";
  // One run per output: the compiler options after -- select the MD4 or base-frame file, and every
  // run must exit with 0.
  for (const char* format : {"", " -- -md4", " -- -baseframe"}) {
    std::string output;
    int status = RunCommand(Quoted(TAVLIN_HOST_PROGRAM) + " " + Quoted(source) + " " + Quoted(target) +
                                " --compile" +
                                (c.sampleRate ? " --sample-rate " + std::to_string(c.sampleRate) : "") + " " +
                                c.options + format +
                                " 2>&1",
                            &output);
    ASSERT_EQ(status, 0) << format << "\n" << output;
  }
  // The inspection program must accept each of the three files.
  for (const char* extension : {".mds", ".md4", ".skb"}) {
    std::string report;
    EXPECT_EQ(RunCommand(Quoted(CORVASK_INSPECT) + " " + Quoted(Dir() + "/out/model" + extension), &report), 0)
        << extension << "\n" << report;
  }

  Assimp::Importer importer;
  std::string error;
  const aiScene* model = ReadModelFile(&importer, source, &error);
  ASSERT_NE(model, nullptr) << error;
  // The skeleton file's vertex count must equal the distinct (position, skin) pairs counted from
  // the source.
  EXPECT_EQ(NumVertsOfSkeleton(target), static_cast<int>(DistinctVertices(*model)));

  Md4File md4;
  // An empty string means success from both readers.
  ASSERT_EQ(ReadMd4File(Dir() + "/out/model.md4", md4), "");
  AnimatedModel posed;
  ASSERT_EQ(AnimatedModelFromMd4(md4, posed), "");
  ASSERT_EQ(posed.surfaces.size(), c.surfaceNames.size());
  // At least three frames are needed for the first, middle and last samples.
  ASSERT_GE(posed.frames.size(), 3u);

  // The times of three frames, as the export samples them.
  const aiAnimation* animation = model->mNumAnimations > 0 ? model->mAnimations[0] : nullptr;
  // The animation's time base supplies the frame rate and ticks per frame for the sample times.
  ModelTimeBase base = ChooseTimeBase(animation);
  const int n = static_cast<int>(posed.frames.size());
  const double sampleRate = c.sampleRate ? c.sampleRate : base.frameRate;
  // Ticks between samples: with sampleRate equal to the frame rate this is ticksPerFrame, and
  // doubling the sample rate halves it.
  const int64_t step = std::llround(base.ticksPerFrame * base.frameRate / sampleRate);
  // For n = 9 the frames compared are 0, 4 and 8.
  const int chosen[3] = {0, n / 2, n - 1};

  for (size_t s = 0; s < posed.surfaces.size(); ++s) {
    const ModelSurface& surface = posed.surfaces[s];
    auto name = std::find(c.surfaceNames.begin(), c.surfaceNames.end(), surface.name);
    // A surface name missing from the case fails the test.
    ASSERT_NE(name, c.surfaceNames.end()) << surface.name;
    const unsigned mesh = static_cast<unsigned>(name - c.surfaceNames.begin());

    // Per vertex, its positions in the three frames, side by side.
    std::vector<std::array<float, 9>> expected(model->mMeshes[mesh]->mNumVertices);
    std::vector<std::array<float, 9>> actual(surface.vertices.size());
    float lo[3] = {1e30f, 1e30f, 1e30f}, hi[3] = {-1e30f, -1e30f, -1e30f};
    for (int k = 0; k < 3; ++k) {
      // Tick of the chosen frame, counted from the start of the range in steps of one sample.
      TimeValue tick = static_cast<TimeValue>(base.range.start / base.ticksPerFrame * base.ticksPerFrame +
                                              chosen[k] * step);
      // AnimationTime turns the tick into the animation's own time for the reference skinning.
      std::vector<aiVector3D> reference = SkinnedAt(*model, animation, mesh, AnimationTime(base, tick), c.yUp);
      for (size_t v = 0; v < reference.size(); ++v) {
        const float p[3] = {reference[v].x, reference[v].y, reference[v].z};
        for (int i = 0; i < 3; ++i) {
          expected[v][3 * k + i] = p[i];
          lo[i] = std::min(lo[i], p[i]);
          hi[i] = std::max(hi[i], p[i]);
        }
      }
      // The file's own pose of the same frame, skinned by SkinSurface.
      std::vector<Vec3> skinned = SkinSurface(posed.frames[static_cast<size_t>(chosen[k])], surface);
      for (size_t v = 0; v < skinned.size(); ++v) {
        // The compiler's quarter turn took (x, y, z) to (-y, x, z).
        actual[v][3 * k + 0] = skinned[v].y;
        actual[v][3 * k + 1] = -skinned[v].x;
        actual[v][3 * k + 2] = skinned[v].z;
      }
    }
    // Diagonal of the box holding every reference position in all three frames.
    const float size = std::sqrt((hi[0] - lo[0]) * (hi[0] - lo[0]) + (hi[1] - lo[1]) * (hi[1] - lo[1]) +
                                 (hi[2] - lo[2]) * (hi[2] - lo[2]));
    // A diagonal of 100 allows a difference of 0.01.
    const float tolerance = 1e-4f * size;
    std::vector<std::array<float, 9>> used;
    const aiMesh& source = *model->mMeshes[mesh];
    // One entry per face corner, so only source vertices that some face uses must appear in the
    // file.
    for (unsigned f = 0; f < source.mNumFaces; ++f) {
      for (unsigned k = 0; k < source.mFaces[f].mNumIndices; ++k) used.push_back(expected[source.mFaces[f].mIndices[k]]);
    }
    // Every file vertex lies where a source vertex lies in all three frames,
    // and every vertex of a source triangle where a file vertex lies.
    const float worst = std::max(FarthestFromNearest(actual, expected, tolerance),
                                 FarthestFromNearest(used, actual, tolerance));
    EXPECT_LE(worst, tolerance) << surface.name << ": model size " << size;
  }
}

// gtest prints a case by its file path.
void PrintTo(const ModelCase& c, std::ostream* out) { *out << c.file; }

// gtest names take only letters, digits and underscores; keeping letters and digits turns
// "X/BCN_Epileptic.X" into "XBCNEpilepticX".
std::string CaseName(const ::testing::TestParamInfo<ModelCase>& info) {
  std::string name;
  for (const char* p = info.param.file; *p; ++p) {
    if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(TestModels, RealModel, ::testing::ValuesIn(kCases), CaseName);

// A motion-capture chain of n joints, two still frames.
std::string JointChain(int n) {
  // The root carries six channels and every further joint three, each one unit above its parent.
  std::string text = "HIERARCHY\nROOT j0\n{\n OFFSET 0 0 0\n"
                     " CHANNELS 6 Xposition Yposition Zposition Zrotation Xrotation Yrotation\n";
  for (int i = 1; i < n; ++i) {
    text += " JOINT j" + std::to_string(i) + "\n {\n OFFSET 0 1 0\n CHANNELS 3 Zrotation Xrotation Yrotation\n";
  }
  text += " End Site\n {\n OFFSET 0 1 0\n }\n";
  // Closes the n - 1 nested joints; the brace after it closes the root.
  for (int i = 1; i < n; ++i) text += " }\n";
  text += "}\nMOTION\nFrames: 2\nFrame Time: 0.033333\n";
  for (int f = 0; f < 2; ++f) {
    // Each frame line holds 6 + 3(n - 1) zeros, 12 for n = 3, so both frames are the rest pose.
    for (int v = 0; v < 6 + 3 * (n - 1); ++v) text += v == 0 ? "0" : " 0";
    text += "\n";
  }
  return text;
}

TEST_F(ModelImport, BadInputStopsBeforeAnythingIsWritten) {
  // Writes text to a file in the test directory and returns its path.
  auto write = [&](const std::string& name, const std::string& text) {
    std::ofstream(Dir() + "/" + name) << text;
    return Dir() + "/" + name;
  };
  const std::string chain = write("chain.bvh", JointChain(3));
  struct Case {
    std::string arguments;
    std::string message;
  } cases[] = {
      {Quoted(Dir() + "/missing.fbx"), "missing.fbx: cannot read the model: "},
      {Quoted(write("garbage.obj", "garbage\n")), "garbage.obj: cannot read the model: "},
      {Quoted(write("lines.obj", "v 0 0 0\nv 1 0 0\nl 1 2\n")), "lines.obj: the model has no mesh with triangles"},
      {Quoted(chain) + " --animation Walk", "chain.bvh: no animation \"Walk\" (the model has 0 \"Motion\")"},
      {Quoted(chain) + " --animation 1", "chain.bvh: no animation \"1\""},
      {Quoted(chain) + " --start 1x", "--start: \"1x\" is not a whole number"},
      {Quoted(chain) + " --frame-rate abc", "--frame-rate: \"abc\" is not a number"},
      {Quoted(chain) + " --lod-bias 0,5", "--lod-bias: \"0,5\" is not a number"},
      {Quoted(chain) + " --rename nope=x", "chain.bvh: no node \"nope\" to rename"},
      {Quoted(write("chain300.bvh", JointChain(300))),
       "chain300.bvh: the model makes 302 bones (nodes and meshes); the exporter takes at most 256"},
  };
  // Each bad input must exit with status 2, print a message prefixed with tavlin-host: and leave
  // the out directory uncreated.
  for (const Case& c : cases) {
    std::string output;
    int status = RunCommand(Quoted(TAVLIN_HOST_PROGRAM) + " " + c.arguments + " " + Quoted(Dir() + "/out/x.skl") +
                                " --compile 2>&1",
                            &output);
    EXPECT_EQ(status, 2) << c.arguments << "\n" << output;
    EXPECT_NE(output.find("tavlin-host: "), std::string::npos) << output;
    EXPECT_NE(output.find(c.message), std::string::npos) << c.arguments << "\n" << output;
    EXPECT_FALSE(std::filesystem::exists(Dir() + "/out")) << c.arguments;
  }

  // The export succeeds, the compiler fails: status 1.
  std::string output;
  // -scale given to the compiler makes it fail after a successful export, which must give status
  // 1.
  int status = RunCommand(Quoted(TAVLIN_HOST_PROGRAM) + " " + Quoted(chain) + " " + Quoted(Dir() + "/out/x.skl") +
                              " --compile -- -scale 2>&1",
                          &output);
  EXPECT_EQ(status, 1) << output;
  EXPECT_NE(output.find("export answer 1\n"), std::string::npos) << output;
  EXPECT_NE(output.find("compiler exit status 1\n"), std::string::npos) << output;
}

// Every dialog answer, the rename and the compiler options come from the
// command line and reach the files.
TEST_F(ModelImport, OptionsAnswerTheDialogs) {
  const std::string chain = Dir() + "/chain.bvh";
  std::ofstream(chain) << JointChain(3);
  std::string output;
  // The output sits two directories deep, in a/b, which the program must create.
  int status = RunCommand(Quoted(TAVLIN_HOST_PROGRAM) + " " + Quoted(chain) + " " + Quoted(Dir() + "/a/b/x.skl") +
                              " --start 0 --stop 1 --frame-rate 30 --sample-rate 60 --compile --lod-frame 1"
                              " --lod-scale 0.5 --lod-bias -1 --up-axis z --rename \"j1=Bip01 Spine\""
                              " --rename j2=Spine1 -- -md4 2>&1",
                          &output);
  ASSERT_EQ(status, 0) << output;
  const std::vector<std::string> skeleton = FileLines(Dir() + "/a/b/x.skl");
  auto has = [](const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  };
  EXPECT_TRUE(has(skeleton, "FRAMERATE 60.000000"));
  // Frames 0 to 1 at 30 per second, sampled at 60 per second, must give four frames.
  EXPECT_TRUE(has(skeleton, "NUMFRAMES 4"));
  // Renamed joints keep their places: j1 as Bip01 Spine under bone 0, j2 as Spine1 under bone 2.
  EXPECT_TRUE(has(skeleton, "BONE 2 0 Bip01 Spine"));
  EXPECT_TRUE(has(skeleton, "BONE 3 2 Spine1"));
  const std::vector<std::string> settings = FileLines(Dir() + "/a/b/x.skd");
  EXPECT_TRUE(has(settings, "NUMSPINEBONES 1"));
  EXPECT_TRUE(has(settings, "LODFRAME 1"));
  EXPECT_TRUE(has(settings, "LODSCALE 0.5"));
  // The bias of -1 is written with one decimal.
  EXPECT_TRUE(has(settings, "LODBIAS -1.0"));
  // -md4 yields the MD4 file and no MDS.
  EXPECT_TRUE(Exists(Dir() + "/a/b/x.md4")) << output;
  EXPECT_FALSE(Exists(Dir() + "/a/b/x.mds")) << output;
}

// The export's progress is a bar redrawn in place on a terminal, plain
// status lines otherwise.
TEST_F(ModelImport, ProgressBarOnATerminalStatusLinesOtherwise) {
  const std::string chain = Dir() + "/chain.bvh";
  std::ofstream(chain) << JointChain(3);
  const std::string command =
      Quoted(TAVLIN_HOST_PROGRAM) + " " + Quoted(chain) + " " + Quoted(Dir() + "/x.skl") + " --no-compile";
  std::string piped;
  ASSERT_EQ(RunCommand(command, &piped), 0) << piped;
  EXPECT_NE(piped.find("\n  text \"Converting frame 1 of 2...\"\n"), std::string::npos) << piped;
  // Piped output carries status text lines and no carriage returns.
  EXPECT_EQ(piped.find('\r'), std::string::npos) << piped;

  // script(1) gives the program a terminal.
  std::string terminal;
  // script -q runs the command under a pseudo-terminal, -e passes on its status, -c gives the
  // command and /dev/null takes the typescript.
  ASSERT_EQ(RunCommand("script -qec \"" + command + "\" /dev/null", &terminal), 0) << terminal;
  // On a terminal the bar is redrawn after a carriage return and the status text lines are absent.
  EXPECT_NE(terminal.find("\r[####################] 100% Writing file ..."), std::string::npos) << terminal;
  EXPECT_EQ(terminal.find("  text \"Converting frame"), std::string::npos) << terminal;
  EXPECT_NE(terminal.find("export answer 1"), std::string::npos) << terminal;
}

// Two meshes whose names differ only in letter case, each on a node of its
// own name: the meshes keep their names first, and every name stays unique
// without regard to case, so that each node is a bone of its own.
TEST_F(ModelImport, NamesAreUniqueWithoutRegardToCase) {
  const std::string model = Dir() + "/case.obj";
  std::ofstream(model) << "o Body\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n"
                          "o BODY\nv 0 0 1\nv 1 0 1\nv 0 1 1\nf 4 5 6\n";
  std::string output;
  ASSERT_EQ(RunCommand(Quoted(TAVLIN_HOST_PROGRAM) + " " + Quoted(model) + " " + Quoted(Dir() + "/x.skl") +
                           " --no-compile 2>&1",
                       &output),
            0)
      << output;
  // No duplicate-name message may be printed.
  EXPECT_EQ(output.find("Duplicate"), std::string::npos) << output;
  const std::vector<std::string> skeleton = FileLines(Dir() + "/x.skl");
  // Mesh Body keeps its name, so BODY, equal to it without regard to case, becomes BODY_2; the
  // nodes then take Body_3 and BODY_4, each the parent of its mesh's bone.
  EXPECT_EQ(Section(skeleton, "NUMMATERIALS 2"), (std::vector<std::string>{"MATERIAL 0 Body", "MATERIAL 1 BODY_2"}));
  EXPECT_EQ(Section(skeleton, "NUMBONES 5"),
            (std::vector<std::string>{"BONE 0 -1 case.obj", "BONE 1 0 Body_3", "BONE 2 1 Body", "BONE 3 0 BODY_4",
                                      "BONE 4 3 BODY_2"}));
}

// A skinned mesh two of whose vertices have no weight: those follow the
// mesh's node, offset by their place in the mesh, and the summary counts them.
TEST_F(ModelImport, UnweightedVerticesFollowTheirMeshNode) {
  const std::string model = Dir() + "/unweighted.x";
  // Only vertices 0 and 1 have a weight for Bone; the Body frame is translated by 2 along its
  // third axis.
  std::ofstream(model) <<
      "xof 0303txt 0032\n"
      "Frame Root {\n"
      "  FrameTransformMatrix { 1.0,0.0,0.0,0.0, 0.0,1.0,0.0,0.0, 0.0,0.0,1.0,0.0, 0.0,0.0,0.0,1.0;; }\n"
      "  Frame Bone {\n"
      "    FrameTransformMatrix { 1.0,0.0,0.0,0.0, 0.0,1.0,0.0,0.0, 0.0,0.0,1.0,0.0, 0.0,0.0,0.0,1.0;; }\n"
      "  }\n"
      "  Frame Body {\n"
      "    FrameTransformMatrix { 1.0,0.0,0.0,0.0, 0.0,1.0,0.0,0.0, 0.0,0.0,1.0,0.0, 0.0,0.0,2.0,1.0;; }\n"
      "    Mesh BodyMesh {\n"
      "      4;\n"
      "      0.0;0.0;0.0;,\n"
      "      1.0;0.0;0.0;,\n"
      "      0.0;1.0;0.0;,\n"
      "      1.0;1.0;0.0;;\n"
      "      2;\n"
      "      3;0,1,2;,\n"
      "      3;1,3,2;;\n"
      "      XSkinMeshHeader { 1; 1; 1; }\n"
      "      SkinWeights {\n"
      "        \"Bone\";\n"
      "        2;\n"
      "        0,\n"
      "        1;\n"
      "        1.0,\n"
      "        1.0;\n"
      "        1.0,0.0,0.0,0.0, 0.0,1.0,0.0,0.0, 0.0,0.0,1.0,0.0, 0.0,0.0,0.0,1.0;;\n"
      "      }\n"
      "    }\n"
      "  }\n"
      "}\n";
  std::string output;
  ASSERT_EQ(RunCommand(Quoted(TAVLIN_HOST_PROGRAM) + " " + Quoted(model) + " " + Quoted(Dir() + "/x.skl") +
                           " --no-compile 2>&1",
                       &output),
            0)
      << output;
  // The summary reports four welded vertices, two of them bound to their node.
  EXPECT_NE(output.find(" 4 vertices after welding, 2 unweighted vertices bound to their node\n"), std::string::npos)
      << output;
  const std::vector<std::string> skeleton = FileLines(Dir() + "/x.skl");
  // Bone 3, Body, is a child of bone 2, Body_2, and the unweighted vertices 2 and 3 are bound to
  // bone 3.
  EXPECT_EQ(Section(skeleton, "NUMBONES 4"),
            (std::vector<std::string>{"BONE 0 -1 Root", "BONE 1 0 Bone", "BONE 2 0 Body_2", "BONE 3 2 Body"}));
  // Vertices 0 and 1 on the bone, 2 and 3 on the mesh's own node.
  const std::string expected[4] = {"BONE 1 1.000000 0.000000 0.000000 -0.000000",
                                   "BONE 1 1.000000 1.000000 0.000000 -0.000000",
                                   "BONE 3 1.000000 0.000000 1.000000 -0.000000",
                                   "BONE 3 1.000000 1.000000 1.000000 -0.000000"};
  // Each vertex section holds three lines: its first line, BONES 1 and its one weight line.
  for (int v = 0; v < 4; ++v) {
    std::vector<std::string> vertex = Section(skeleton, "VERT " + std::to_string(v));
    ASSERT_EQ(vertex.size(), 3u);
    EXPECT_EQ(vertex[1], "BONES 1");
    EXPECT_EQ(vertex[2], expected[v]);
  }
}

}  // namespace
