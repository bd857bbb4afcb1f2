#include "compiler/model/pose.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/model_builder.h"
#include "tests/test_support.h"

using namespace corvask;
using namespace common;

namespace {

class PoseTest : public CompilerTest {};

void ExpectNear(const Vec3& actual, const Vec3& expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-6f);
  EXPECT_NEAR(actual.y, expected.y, 1e-6f);
  EXPECT_NEAR(actual.z, expected.z, 1e-6f);
}

TEST_F(PoseTest, VerticesBlendTheirWeightsAsStored) {
  SkeletalModel model = MakeModel(2, 2);
  BoneTransform& moved = model.frames[1].boneTransforms[0];
  moved.origin = {10, 0, 0};
  BoneTransform& turned = model.frames[1].boneTransforms[1];
  turned.origin = {0, 0, 5};
  turned.axisX = {0, 1, 0};
  turned.axisY = {-1, 0, 0};

  AddVertex(model, {1, 2, 3}, 0);
  AddVertex(model, {1, 2, 3}, 1);
  int half = AddVertex(model, {1, 2, 3}, 0);
  model.vertices[half].weights[0].weight = 0.5f;
  int blended = AddVertex(model, {1, 2, 3}, 0);
  model.vertices[blended].numWeights = 2;
  model.vertices[blended].weights[0].weight = 0.25f;
  model.vertices[blended].weights[1] = {1, {1, 2, 3}, 0.75f};
  int none = AddVertex(model, {1, 2, 3}, 0);
  model.vertices[none].numWeights = 0;

  FramePose pose;
  ComputeFramePositions(model, 1, pose);

  ASSERT_EQ(pose.positions.size(), 5u);
  EXPECT_EQ(pose.positions[0], (Vec3{11, 2, 3}));
  EXPECT_EQ(pose.positions[1], (Vec3{-2, 1, 8}));
  EXPECT_EQ(pose.positions[half], (Vec3{5.5f, 1, 1.5f}));
  EXPECT_EQ(pose.positions[blended], (Vec3{0.25f * 11 + 0.75f * -2, 0.25f * 2 + 0.75f * 1,
                                           0.25f * 3 + 0.75f * 8}));
  EXPECT_EQ(pose.positions[none], (Vec3{0, 0, 0}));

  // The same FramePose serves another frame.
  ComputeFramePositions(model, 0, pose);
  EXPECT_EQ(pose.positions[1], (Vec3{1, 2, 3}));
}

// A surface's positions come from its model vertices' weights, in the
// surface's order, the same values the whole model's skinning gives; its own
// copies' weights (a tag surface's are re-expressed) are not read. The
// surface is long enough for the reads ahead, and lists model vertices out
// of order and some twice.
TEST_F(PoseTest, SurfaceVerticesSkinTheirModelVertices) {
  SkeletalModel model = MakeModel(3, 2);
  BoneTransform& turned = model.frames[1].boneTransforms[1];
  turned.origin = {0.5f, -2, 7};
  turned.axisX = {0, 0.6f, 0.8f};
  turned.axisY = {0, -0.8f, 0.6f};
  turned.axisZ = {1, 0, 0};
  model.frames[1].boneTransforms[2].origin = {-3, 1, 0.25f};
  for (int i = 0; i < 90; ++i) {
    int v = AddVertex(model, {0.1f * i, 1.0f / (i + 1), -0.3f * i}, i % 3);
    if (i % 4 == 0) {
      model.vertices[v].numWeights = 2;
      model.vertices[v].weights[0].weight = 0.3f;
      model.vertices[v].weights[1] = {(i + 1) % 3, {1, 2, 0.01f * i}, 0.7f};
    }
  }
  Surface surface;
  for (int k = 0; k < 120; ++k) {
    SkinVertex copy = model.vertices[(k * 37) % 90];
    copy.weights[0].offset = {99, 99, 99};
    surface.vertices.push_back(copy);
  }
  FramePose pose;
  ComputeFramePositions(model, 1, pose);
  std::vector<Vec3> positions = {{1, 1, 1}};
  SkinSurfaceVertices(model, surface, pose, positions);
  ASSERT_EQ(positions.size(), surface.vertices.size());
  for (size_t k = 0; k < positions.size(); ++k) {
    EXPECT_EQ(positions[k], pose.positions[surface.vertices[k].sourceIndex]) << "vertex " << k;
  }
  SkinSurfaceVertices(model, Surface{}, pose, positions);
  EXPECT_TRUE(positions.empty());
}

TEST_F(PoseTest, FrameOutsideTheAnimationIsFatal) {
  SkeletalModel model = MakeModel(1, 3);
  FramePose pose;
  for (int frame : {3, -1}) {
    EXPECT_EQ(FatalMessage([&] { ComputeFramePositions(model, frame, pose); }),
              "Frame " + std::to_string(frame) + " out of range\n");
  }
  SkeletalModel still = MakeModel(1, 0);
  EXPECT_EQ(FatalMessage([&] { GetFrameBones(still, 0, pose); }), "Frame 0 out of range\n");
}

TEST_F(PoseTest, TriangleNormalIsTheSineWeightedCornerNormal) {
  ExpectNear(TriangleNormal({0, 0, 0}, {1, 0, 0}, {0, 1, 0}), {0, 0, -1});
  ExpectNear(TriangleNormal({0, 0, 0}, {3, 0, 0}, {1, 1, 0}), {0, 0, -std::sqrt(0.5f)});
  EXPECT_EQ(TriangleNormal({1, 1, 1}, {1, 1, 1}, {0, 1, 0}), (Vec3{0, 0, 0}));
}

// Surface "a" holds triangle 0-1-2 in the plane z = 0 and the degenerate
// triangle 4-5-6; surface "b" holds 0-2-3 in the plane x = 0. Vertex 3
// hangs on bone 1, which is turned a quarter about z in the last frame only.
TEST_F(PoseTest, VertexNormalsAreSmoothedBySourceAndStoredInBoneAxes) {
  SkeletalModel model = MakeModel(2, 2);
  BoneTransform& turned = model.frames[1].boneTransforms[1];
  turned.axisX = {0, 1, 0};
  turned.axisY = {-1, 0, 0};
  model.frames[0].boneTransforms[1].origin = {7, 7, 7};
  AddVertex(model, {0, 0, 0});
  AddVertex(model, {1, 0, 0});
  AddVertex(model, {0, 1, 0});
  AddVertex(model, {0, 0, 1}, 1);
  AddVertex(model, {2, 2, 2});
  AddVertex(model, {2, 2, 2});
  AddVertex(model, {3, 2, 2});
  int a = AddSurface(model, "a", 0);
  int b = AddSurface(model, "b", 1);
  AddSurfaceTriangle(model, a, 0, 1, 2);
  AddSurfaceTriangle(model, a, 4, 5, 6);
  AddSurfaceTriangle(model, b, 0, 2, 3);

  ComputeVertexNormals(model);

  const float h = std::sqrt(0.5f);
  const Surface& sa = model.surfaces[a];
  const Surface& sb = model.surfaces[b];
  ExpectNear(sa.vertices[0].normal, {-h, 0, -h});
  ExpectNear(sa.vertices[1].normal, {0, 0, -1});
  ExpectNear(sa.vertices[2].normal, {-h, 0, -h});
  for (int v = 3; v < 6; ++v) EXPECT_EQ(sa.vertices[v].normal, (Vec3{0, 0, 0}));
  ExpectNear(sb.vertices[0].normal, {-h, 0, -h});
  ExpectNear(sb.vertices[1].normal, {-h, 0, -h});
  // (-1, 0, 0) in the axes of the turned bone.
  ExpectNear(sb.vertices[2].normal, {0, 1, 0});
}

}  // namespace
