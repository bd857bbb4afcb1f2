// The posed view of compiled models: MDS skeletons rebuilt from the stored
// angles agree with the matrices the MD4 file of the same build stores,
// level-of-detail triangles follow the collapse map, and parent loops are
// refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "formats/animated_model.h"
#include "formats/mds_skeleton.h"
#include "formats/model_pose.h"
#include "tests/example_models.h"
#include "tests/test_support.h"

using namespace corvask;
using namespace common;

namespace {

class ModelPose : public CompilerTest {};

double Distance(const Vec3& a, const Vec3& b) {
  return std::sqrt(double(a.x - b.x) * (a.x - b.x) + double(a.y - b.y) * (a.y - b.y) + double(a.z - b.z) * (a.z - b.z));
}

TEST_F(ModelPose, MdsSkeletonRebuiltFromAnglesMatchesTheMd4Matrices) {
  AnimatedModel mds = LoadModelOrFail(CompileExampleModel(Dir(), "hero", {}, {}));
  AnimatedModel md4 = LoadModelOrFail(CompileExampleModel(Dir(), "hero", {}, {"-md4"}));
  ASSERT_EQ(mds.frames.size(), 30u);
  ASSERT_EQ(md4.frames.size(), mds.frames.size());
  ASSERT_EQ(md4.bones.size(), mds.bones.size());
  // One 16-bit step is 1e-4 radians; chains of up to seven bones of 70 units
  // in all stay within a few hundredths.
  for (size_t f = 0; f < mds.frames.size(); ++f) {
    for (size_t b = 0; b < mds.bones.size(); ++b) {
      SCOPED_TRACE("frame " + std::to_string(f) + " bone " + mds.bones[b].name);
      const BonePose& rebuilt = mds.frames[f][b];
      const BonePose& stored = md4.frames[f][b];
      for (int i = 0; i < 3; ++i) EXPECT_NEAR(rebuilt.origin[i], stored.origin[i], 0.02);
      for (int axis = 0; axis < 3; ++axis) {
        double dot = 0;
        for (int i = 0; i < 3; ++i) dot += rebuilt.axes[axis][i] * stored.axes[axis][i];
        EXPECT_GT(dot, 0.99999) << "axis " << axis;
      }
    }
  }
  // The surfaces the MDS file keeps skin to the same places.
  for (const ModelSurface& surface : mds.surfaces) {
    auto same = std::find_if(md4.surfaces.begin(), md4.surfaces.end(),
                             [&](const ModelSurface& s) { return s.name == surface.name; });
    ASSERT_NE(same, md4.surfaces.end()) << surface.name;
    for (size_t f : {0u, 15u, 29u}) {
      std::vector<Vec3> a = SkinSurface(mds.frames[f], surface), b = SkinSurface(md4.frames[f], *same);
      for (size_t v = 0; v < a.size(); ++v) EXPECT_LT(Distance(a[v], b[v]), 0.05) << surface.name << " " << v;
    }
  }
}

TEST(LodTriangles, CornersFollowTheCollapseMapAndMeetingCornersDropTheTriangle) {
  // A square of two triangles; vertex 3 collapses onto 2, then 2 onto 1.
  ModelSurface square;
  square.vertices.resize(4);
  square.triangles = {{0, 1, 2}, {0, 2, 3}, {1, 3, 2}};
  square.collapseMap = {0, 0, 1, 2};
  EXPECT_EQ(LodTriangles(square, 4), square.triangles);
  EXPECT_EQ(LodTriangles(square, 3), (std::vector<std::array<int32_t, 3>>{{0, 1, 2}}));
  EXPECT_TRUE(LodTriangles(square, 2).empty());
  EXPECT_EQ(LodVertexCount(square, 50), 2);
  EXPECT_EQ(LodVertexCount(square, 25), 1);
  // A build without level of detail stores the identity: nothing collapses.
  square.collapseMap = {0, 1, 2, 3};
  EXPECT_EQ(LodTriangles(square, 2), square.triangles);
  // MD4 surfaces have no map.
  square.collapseMap.clear();
  EXPECT_EQ(LodTriangles(square, 2), square.triangles);
}

TEST(MdsSkeleton, ParentLoopIsRefusedAndRootsSitAtThePelvisOrAtZero) {
  MdsFile file;
  file.bones.resize(3);
  file.bones[0] = {"Bip01 Pelvis", -1, 0, 0, 0};
  file.bones[1] = {"a", 2, 0, 1, 0};
  file.bones[2] = {"b", 1, 0, 1, 0};
  file.frames.resize(1);
  file.frames[0].bones.resize(3);
  file.frames[0].pelvisOrigin = {1, 2, 3};
  AnimatedModel model;
  EXPECT_NE(AnimatedModelFromMds(file, model).find("is its own ancestor"), std::string::npos);

  // Bone 2 straight above bone 1 (pitch -90, stored as 49152) at distance 4.
  file.bones[1] = {"other root", -1, 0, 0, 0};
  file.bones[2] = {"child", 1, 0, 4, 0};
  file.frames[0].bones[2].parentDirection[0] = 49152;
  ASSERT_EQ(AnimatedModelFromMds(file, model), "");
  const std::vector<BonePose>& pose = model.frames[0];
  EXPECT_EQ(pose[0].origin[0], 1);
  EXPECT_EQ(pose[0].origin[2], 3);
  EXPECT_EQ(pose[1].origin[2], 0);
  EXPECT_NEAR(pose[2].origin[2], 4, 1e-12);
  EXPECT_NEAR(pose[2].origin[0], 0, 1e-12);
}

}  // namespace
