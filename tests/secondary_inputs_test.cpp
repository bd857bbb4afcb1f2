// Secondary inputs: the ignore file, the surface grab and the bone merge.
#include "compiler/read/secondary_inputs.h"

#include <string>

#include "compiler/console.h"
#include "compiler/read/skeleton_reader.h"
#include "tests/model_builder.h"
#include "tests/test_support.h"

using namespace corvask;

namespace {

class SecondaryInputsTest : public CompilerTest {};

// Every token is kept in file order, including the repeated skin_b, so the count is 3 and ObjectAt
// counts from 1. The quoted name keeps its blank, and the ; and // lines give nothing. IsIgnored
// matches whole names without regard to letter case, so "eye" alone is not ignored.
TEST_F(SecondaryInputsTest, IgnoreFileListsEveryToken) {
  std::string path = WriteFile("ignore.txt", "skin_b, \"eye lash\"\n; a comment line\n// another\nskin_b\n");
  SkeletalModel model;
  std::string output = CaptureOutput([&] { model.ignoreList = ReadIgnoreFile(path); });
  EXPECT_EQ(output, "");
  ASSERT_EQ(model.ignoreList.Count(), 3);
  EXPECT_STREQ(model.ignoreList.ObjectAt(1).Text(), "skin_b");
  EXPECT_STREQ(model.ignoreList.ObjectAt(2).Text(), "eye lash");
  EXPECT_STREQ(model.ignoreList.ObjectAt(3).Text(), "skin_b");
  EXPECT_TRUE(IsIgnored(model, "EYE LASH"));
  EXPECT_TRUE(IsIgnored(model, "Skin_B"));
  EXPECT_FALSE(IsIgnored(model, "eye"));

  // A file of only comments and blank lines gives an empty list, not an error.
  path = WriteFile("empty.txt", "  ; nothing here\n\n");
  EXPECT_EQ(ReadIgnoreFile(path).Count(), 0);

  // The trailing comma calls for one more token, so reaching the end of the file is fatal and
  // carries the file(line) prefix.
  path = WriteFile("comma.txt", "skin_b,");
  EXPECT_EQ(FatalMessage([&] { ReadIgnoreFile(path); }), path + "(1): End of token file reached prematurely\n");
}

// A model with three bones, two vertices and one triangle on material 1.
SkeletalModel Textured(const char* name, int material, float s) {
  SkeletalModel model = MakeModel(3, 1);
  CopyName(model.name, name);
  AddVertex(model, {1, 0, 0});
  AddVertex(model, {0, 1, 0});
  AddTriangle(model, material, 0, 1, 1);
  // Corner 2's first texture coordinate carries s, so a grab shows whose triangles the main model
  // ends up with.
  model.triangles[0].corners[2].texCoord[0] = s;
  AddSurface(model, "skin", material);
  return model;
}

// The main model takes the grabbed model's two surfaces and its triangles, with material 4 and
// texture coordinate 0.5. Its own vertex count stays 2.
TEST_F(SecondaryInputsTest, SurfaceGrabTakesSurfacesAndTriangles) {
  SkeletalModel main = Textured("run.skl", 1, 0);
  SkeletalModel uv = Textured("uv.skl", 4, 0.5f);
  AddSurface(uv, "eyes", 5);
  GrabSurfaces(main, uv);
  ASSERT_EQ(main.numSurfaces, 2);
  ASSERT_EQ(main.surfaces.size(), 2u);
  EXPECT_STREQ(main.surfaces[1].name, "eyes");
  EXPECT_EQ(main.surfaces[0].materialNumber, 4);
  EXPECT_EQ(main.triangles[0].materialNumber, 4);
  EXPECT_EQ(main.triangles[0].corners[2].texCoord[0], 0.5f);
  EXPECT_EQ(main.numVertices, 2);

  // A model whose triangle or vertex count differs is refused, and the message names the main
  // model, run.skl.
  SkeletalModel moreFaces = Textured("uv.skl", 4, 0);
  AddTriangle(moreFaces, 4, 1, 0, 0);
  EXPECT_EQ(FatalMessage([&] { GrabSurfaces(main, moreFaces); }),
            "Base model has different number of faces than model run.skl, re-export.\n");
  SkeletalModel moreVerts = Textured("uv.skl", 4, 0);
  AddVertex(moreVerts, {0, 0, 1});
  EXPECT_EQ(FatalMessage([&] { GrabSurfaces(main, moreVerts); }),
            "Base model has different number of verts than model run.skl, re-export.\n");
}

// Four bones a (root), b (child of a), c (child of b), d (child of a); a
// vertex on every bone; bone i of frame f sits at (i, f, 0) in this order.
SkeletalModel Named(const char* modelName, const char* const (&names)[4], const int (&parents)[4]) {
  SkeletalModel model = MakeModel(4, 2);
  CopyName(model.name, modelName);
  for (int b = 0; b < 4; ++b) {
    CopyName(model.bones[b].name, names[b]);
    model.bones[b].parentIndex = parents[b];
    // Vertex b hangs on bone b, so after a merge its weight shows where that bone went.
    AddVertex(model, {0, 0, static_cast<float>(b)}, b);
    for (int f = 0; f < 2; ++f) {
      model.frames[f].boneTransforms[b].origin = {static_cast<float>(b), static_cast<float>(f), 0};
    }
  }
  return model;
}

// The merge puts the main model's bones in the bones model's order, matching names without regard
// to case, and takes that model's names, parents and flags. Main bone a goes to index 2, where "A"
// stands. So vertex 0 now names bone 2, and frame f's transform at index 2 keeps origin (0, f, 0).
TEST_F(SecondaryInputsTest, BoneMergeRenumbersBonesWeightsAndPoses) {
  SkeletalModel main = Named("run.skl", {"a", "b", "c", "d"}, {-1, 0, 1, 0});
  SkeletalModel bones = Named("bones.skl", {"D", "C", "A", "B"}, {2, 3, -1, 2});
  bones.bones[1].flags = LegBoneFlag;
  MergeBones(main, bones);

  const char* order[4] = {"D", "C", "A", "B"};
  const int parents[4] = {2, 3, -1, 2};
  // D, C, A and B fill positions 0 to 3, so a goes to 2, b to 3, c to 1 and d to 0.
  const int newIndex[4] = {2, 3, 1, 0};  // of main bones a, b, c, d
  for (int b = 0; b < 4; ++b) {
    EXPECT_STREQ(main.bones[b].name, order[b]);
    EXPECT_EQ(main.bones[b].parentIndex, parents[b]);
    // The vertex hung on old bone b now names that bone's new position.
    EXPECT_EQ(main.vertices[b].weights[0].boneIndex, newIndex[b]);
    for (int f = 0; f < 2; ++f) {
      EXPECT_EQ(main.frames[f].boneTransforms[newIndex[b]].origin.x, static_cast<float>(b));
      EXPECT_EQ(main.frames[f].boneTransforms[newIndex[b]].origin.y, static_cast<float>(f));
    }
  }
  // The leg flag set on "C" in the bones model reaches main bone 1.
  EXPECT_EQ(main.bones[1].flags, LegBoneFlag);
  EXPECT_EQ(main.numBones, 4);
}

// Each of these is fatal against the same main model: a different bone count, a main bone with no
// match, or two source names that differ only in case.
TEST_F(SecondaryInputsTest, BoneMergeRefusesMismatchedBones) {
  const int parents[4] = {-1, 0, 1, 0};
  SkeletalModel main = Named("run.skl", {"a", "b", "c", "d"}, parents);
  struct Case {
    SkeletalModel bones;
    std::string message;
  } cases[] = {
      {MakeModel(3, 1), "test.skl has different number of bones than run.skl, re-export.\n"},
      {Named("bones.skl", {"a", "b", "c", "e"}, parents), "Bone 'd' not found in source model.\n"},
      {Named("bones.skl", {"a", "B", "c", "b"}, parents),
       "Bones 1 'B' and 3 'b' of bones.skl have the same name without regard to letter case, re-export.\n"},
  };
  for (Case& c : cases) EXPECT_EQ(FatalMessage([&] { MergeBones(main, c.bones); }), c.message);

  // Names that clash only in case in the main model itself are refused too, and the message gives
  // both indices and run.skl.
  SkeletalModel twice = Named("run.skl", {"a", "b", "c", "A"}, parents);
  EXPECT_EQ(FatalMessage([&] { MergeBones(twice, Named("bones.skl", {"a", "b", "c", "d"}, parents)); }),
            "Bones 0 'a' and 3 'A' of run.skl have the same name without regard to letter case, re-export.\n");
}

}  // namespace
