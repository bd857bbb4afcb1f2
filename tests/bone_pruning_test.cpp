/*
 * Checks that bone pruning removes bones that no surface vertex depends on, directly or through a
 * descendant, unless a bone's name keeps it. It also checks that bones, per-frame transforms,
 * vertex weights and tag parents are renumbered to the compacted order. Each test sets parent
 * links with SetParents and marks bones as used by weighting a vertex that a surface triangle
 * references. It then runs PruneBones with an origin name and an ignore-flags switch, and inspects
 * the result or the fatal message. Broken parent chains are fatal for kept bones only.
 */
#include "compiler/stages/bone_pruning.h"

#include <gtest/gtest.h>

#include <string>

#include "compiler/console.h"
#include "compiler/model/pose.h"
#include "tests/model_builder.h"
#include "tests/test_support.h"

using namespace corvask;
using namespace common;

namespace {

class BonePruningTest : public CompilerTest {};

// Gives bones 0, 1, 2 and so on the listed parents in turn; bones after the end of the list keep
// theirs.
void SetParents(SkeletalModel& model, std::initializer_list<int> parents) {
  int b = 0;
  for (int parent : parents) model.bones[b++].parentIndex = parent;
}

TEST_F(BonePruningTest, RemovesUnusedBonesAndRenumbersEveryReference) {
  VerboseOutput verbose(true);
  SkeletalModel model = MakeModel(4, 2);
  SetParents(model, {-1, 0, 0, 2});
  model.bones[3].flags = LegBoneFlag;
  for (int f = 0; f < 2; ++f) {
    // Each origin records the old bone index and the frame, so an origin of (2, f, 0) at new index
    // 1 proves that the transform moved with its bone.
    for (int b = 0; b < 4; ++b) model.frames[f].boneTransforms[b].origin = {float(b), float(f), 0};
  }
  // Bone 3 is used through surface vertices 0 and 2, which also keeps its parent bone 2; vertex 1
  // uses the root, bone 0.
  AddVertex(model, {0, 0, 0}, 3);
  AddVertex(model, {1, 0, 0}, 0);
  AddVertex(model, {0, 1, 0}, 3);
  AddVertex(model, {5, 5, 5}, 1);  // in no surface: keeps nothing alive
  int s = AddSurface(model, "skin", 0);
  // Only vertices this triangle references count as uses, which is why vertex 3 cannot keep bone
  // 1.
  AddSurfaceTriangle(model, s, 0, 1, 2);
  model.tags.resize(2);
  model.tags[0].parentBone = 3;
  model.tags[1].parentBone = -1;
  model.numTags = 2;

  std::string out = CaptureOutput([&] { PruneBones(model, "origin", false); });

  EXPECT_EQ(out, "Bone #1 (bone1) unused.\nremoved 1 bones, 3 remain\n");
  ASSERT_EQ(model.numBones, 3);
  ASSERT_EQ(model.bones.size(), 3u);
  const char* names[] = {"bone0", "bone2", "bone3"};
  const int parents[] = {-1, 0, 1};
  // Stored as floats so they can be compared directly inside the expected origin.
  const float oldIndex[] = {0, 2, 3};
  for (int b = 0; b < 3; ++b) {
    EXPECT_STREQ(model.bones[b].name, names[b]);
    EXPECT_EQ(model.bones[b].parentIndex, parents[b]);
    for (int f = 0; f < 2; ++f) {
      ASSERT_EQ(model.frames[f].boneTransforms.size(), 3u);
      EXPECT_EQ(model.frames[f].boneTransforms[b].origin, (Vec3{oldIndex[b], float(f), 0}));
    }
  }
  EXPECT_EQ(model.bones[2].flags, LegBoneFlag);
  // Surface copies of vertices are renumbered as well as the model's own vertices.
  EXPECT_EQ(model.surfaces[0].vertices[0].weights[0].boneIndex, 2);
  EXPECT_EQ(model.surfaces[0].vertices[1].weights[0].boneIndex, 0);
  EXPECT_EQ(model.vertices[2].weights[0].boneIndex, 2);
  EXPECT_EQ(model.vertices[3].weights[0].boneIndex, 0);  // removed bone
  EXPECT_EQ(model.tags[0].parentBone, 2);
  EXPECT_EQ(model.tags[1].parentBone, -1);
}

// Bone 2, a grandchild of the root through bone 1, influences nothing; bone
// 3 is used. Whether bones 1 and 2 stay depends on bone 2's name.
TEST_F(BonePruningTest, TagAndOriginNamesKeepBonesUnlessFlagsAreIgnored) {
  struct Case {
    const char* name;
    const char* origin;
    bool ignoreFlags;
    int remain;
  };
  // When bone 2 is kept by its name, its parent bone 1 stays too, so 4 bones remain; otherwise
  // only root 0 and used bone 3 remain. A Tag_ prefix or the origin name, matched regardless of
  // case, keeps a bone. A bare "tag" does not, and ignoreFlags drops both reasons.
  const Case cases[] = {
      {"Tag_Foo", "origin", false, 4}, {"Tag_Foo", "origin", true, 2},
      {"ORIGIN", "origin", false, 4},  {"ORIGIN", "origin", true, 2},
      {"pivot", "Pivot", false, 4},    {"spare", "origin", false, 2},
      {"tag", "origin", false, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.name << (c.ignoreFlags ? " -ignoreflags" : ""));
    SkeletalModel model = MakeModel(4, 1);
    SetParents(model, {-1, 0, 1, 0});
    CopyName(model.bones[2].name, c.name);
    AddVertex(model, {}, 3);
    int s = AddSurface(model, "skin", 0);
    // A triangle whose three corners are all vertex 0 is enough to count that vertex, and so its
    // bone, as used.
    AddSurfaceTriangle(model, s, 0, 0, 0);

    PruneBones(model, c.origin, c.ignoreFlags);

    ASSERT_EQ(model.numBones, c.remain);
    EXPECT_STREQ(model.bones[c.remain - 1].name, "bone3");
    EXPECT_EQ(model.bones[c.remain - 1].parentIndex, 0);
  }
}

TEST_F(BonePruningTest, BrokenHierarchiesOfKeptBonesAreFatal) {
  struct Case {
    const char* what;
    int parents[4];
    int usedBone;
    const char* message;
  };
  // In the up-the-chain case the walk starts at used bone 3, but the message names bone 1, which
  // points at itself; the loop messages name the used bone where the walk started.
  const Case cases[] = {
      {"own parent", {-1, 1, 0, 0}, 1,
       "Bone 1 (bone1) is it's own parent.\n"
       "       Make sure this object has a physique modifier in 3dsMAX\n"},
      {"own parent up the chain", {-1, 1, 0, 1}, 3,
       "Bone 1 (bone1) is it's own parent.\n"
       "       Make sure this object has a physique modifier in 3dsMAX\n"},
      {"loop of two", {-1, 2, 1, 0}, 2,
       "Bone 2 (bone2) is its own ancestor: its parent chain loops.\n"},
      {"loop of three above", {-1, 2, 3, 1}, 1,
       "Bone 1 (bone1) is its own ancestor: its parent chain loops.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SkeletalModel model = MakeModel(4, 1);
    SetParents(model, {c.parents[0], c.parents[1], c.parents[2], c.parents[3]});
    AddVertex(model, {}, c.usedBone);
    int s = AddSurface(model, "skin", 0);
    AddSurfaceTriangle(model, s, 0, 0, 0);
    EXPECT_EQ(FatalMessage([&] { PruneBones(model, "origin", false); }), c.message);
  }
}

TEST_F(BonePruningTest, UnkeptSelfParentedOrLoopingBonesAreRemoved) {
  SkeletalModel model = MakeModel(4, 1);
  // Bone 1 parents itself and bones 2 and 3 parent each other, but only bone 0 is used, so pruning
  // leaves one bone and raises no error.
  SetParents(model, {-1, 1, 3, 2});
  AddVertex(model, {}, 0);
  int s = AddSurface(model, "skin", 0);
  AddSurfaceTriangle(model, s, 0, 0, 0);

  PruneBones(model, "origin", false);

  EXPECT_EQ(model.numBones, 1);
}

// With no bone kept, vertices outside every surface have no bone left to
// point at: they lose their weights, and skinning them stays in range.
TEST_F(BonePruningTest, NothingKeptLeavesNoDanglingWeights) {
  SkeletalModel model = MakeModel(2, 1);
  // The vertex is in no surface and the surface has no triangles, so not even root bone 0 is kept.
  AddVertex(model, {1, 2, 3}, 1);
  AddSurface(model, "empty", 0);

  PruneBones(model, "origin", false);

  EXPECT_EQ(model.numBones, 0);
  EXPECT_EQ(model.vertices[0].numWeights, 0);
  FramePose pose;
  ComputeFramePositions(model, 0, pose);
  EXPECT_EQ(pose.positions[0], (Vec3{0, 0, 0}));
}

}  // namespace
