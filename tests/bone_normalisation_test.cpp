#include "compiler/stages/bone_normalisation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compiler/model/pose.h"
#include "tests/model_builder.h"
#include "tests/test_support.h"

using namespace corvask;
using namespace common;

namespace {

void ExpectNear(const Vec3& actual, const Vec3& expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-6f);
  EXPECT_NEAR(actual.y, expected.y, 1e-6f);
  EXPECT_NEAR(actual.z, expected.z, 1e-6f);
}

std::vector<Vec3> FramePositions(const SkeletalModel& model, int frame) {
  FramePose pose;
  ComputeFramePositions(model, frame, pose);
  return pose.positions;
}

void SetAxes(BoneTransform& t, const Vec3& x, const Vec3& y, const Vec3& z) {
  t.axisX = x;
  t.axisY = y;
  t.axisZ = z;
}

class BoneNormalisationTest : public CompilerTest {};

// Bone 0 holds a correctly wound triangle; a neighbour across its edge 1-2
// is wound the wrong way and has one vertex on bone 1, whose frame-0 axes
// each case sets; all four vertices lie in the plane z = 0. The neighbour is
// flipped only when the offset of that vertex changes sign, that is when
// bone 1's handedness changes.
TEST_F(BoneNormalisationTest, AxesOffsetsAndWinding) {
  struct Case {
    const char* what;
    Vec3 x, y, z;
    Vec3 offset;
    Vec3 newOffset;
    bool flipped;
  };
  const Case cases[] = {
      {"orthonormal", {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 2, 3}, {1, 2, 3}, false},
      {"mirrored", {1, 0, 0}, {0, 1, 0}, {0, 0, -1}, {1, 2, 3}, {1, 2, -3}, true},
      {"mirrored, offset in the plane", {1, 0, 0}, {0, 1, 0}, {0, 0, -1}, {1, 2, 0}, {1, 2, 0},
       false},
      {"scaled by two", {2, 0, 0}, {0, 2, 0}, {0, 0, 2}, {1, 2, 3}, {2, 4, 6}, false},
      {"rotated", {0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, {1, 2, 3}, {1, 2, 3}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SkeletalModel model = MakeModel(2, 2);
    SetAxes(model.frames[0].boneTransforms[1], c.x, c.y, c.z);
    SetAxes(model.frames[1].boneTransforms[1], c.x, c.y, c.z);
    // Bone 1's origin puts vertex 3 at (1, 1, 0), beside the other three.
    model.frames[0].boneTransforms[1].origin =
        Subtract({1, 1, 0}, MultiplyVectorTransposed(Mat3{{c.x, c.y, c.z}}, c.offset));
    AddVertex(model, {0, 0, 0});
    AddVertex(model, {1, 0, 0});
    AddVertex(model, {0, 1, 0});
    AddVertex(model, c.offset, 1);
    AddTriangle(model, 0, 0, 1, 2);
    AddTriangle(model, 0, 2, 3, 1);
    model.triangles[1].corners[0].texCoord[0] = 0.5f;
    std::vector<Vec3> before = FramePositions(model, 0);

    CaptureOutput([&] { NormaliseBoneFrames(model); });

    for (const Frame& frame : model.frames) {
      const BoneTransform& t = frame.boneTransforms[1];
      ExpectNear(Cross(t.axisX, t.axisY), t.axisZ);
      EXPECT_NEAR(VectorLength(t.axisX), 1.0f, 1e-6f);
      EXPECT_NEAR(Dot(t.axisX, t.axisY), 0.0f, 1e-6f);
    }
    ExpectNear(model.vertices[3].weights[0].offset, c.newOffset);
    std::vector<Vec3> after = FramePositions(model, 0);
    for (int v = 0; v < 4; ++v) ExpectNear(after[v], before[v]);
    const Triangle& t = model.triangles[1];
    EXPECT_EQ(t.corners[0].vertexIndex, c.flipped ? 1 : 2);
    EXPECT_EQ(t.corners[2].vertexIndex, c.flipped ? 2 : 1);
    EXPECT_EQ(t.corners[2].texCoord[0], c.flipped ? 0.5f : 0.0f);
    EXPECT_EQ(model.triangles[0].corners[0].vertexIndex, 0);
  }
}

// A strip whose first triangle is the only unmarked one, listed last: each
// pass settles one more marked triangle, always against a settled one.
TEST_F(BoneNormalisationTest, RepairSpreadsFromUnmarkedNeighboursInPasses) {
  SkeletalModel model = MakeModel(2, 1);
  SetAxes(model.frames[0].boneTransforms[1], {1, 0, 0}, {0, 1, 0}, {0, 0, -1});
  model.frames[0].boneTransforms[1].origin = {0, 0, 1};
  int b0 = AddVertex(model, {0, 0, 0});
  int b1 = AddVertex(model, {1, 0, 0});
  int u0 = AddVertex(model, {0, 1, 0});
  int u1 = AddVertex(model, {1, 1, 1}, 1);  // at (1, 1, 0)
  int b2 = AddVertex(model, {2, 0, 1}, 1);  // at (2, 0, 0)
  int u2 = AddVertex(model, {2, 1, 1}, 1);  // at (2, 1, 0)
  AddTriangle(model, 0, u1, u2, b2);  // wrong way round
  AddTriangle(model, 0, u1, b2, b1);  // wrong way round
  AddTriangle(model, 0, u0, u1, b1);  // wrong way round
  AddTriangle(model, 0, b0, b1, u0);

  CaptureOutput([&] { NormaliseBoneFrames(model); });

  const int expected[4][3] = {{b2, u2, u1}, {b1, b2, u1}, {b1, u1, u0}, {b0, b1, u0}};
  for (int t = 0; t < 4; ++t) {
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(model.triangles[t].corners[k].vertexIndex, expected[t][k]);
    }
  }
}

TEST_F(BoneNormalisationTest, MarkedRegionWithoutReferenceKeepsItsWinding) {
  SkeletalModel model = MakeModel(2, 1);
  SetAxes(model.frames[0].boneTransforms[1], {1, 0, 0}, {0, 1, 0}, {0, 0, -1});
  AddVertex(model, {0, 0, 1}, 1);
  AddVertex(model, {1, 0, 1}, 1);
  AddVertex(model, {0, 1, 1}, 1);
  AddVertex(model, {1, 1, 1}, 1);
  AddVertex(model, {5, 5, 0});  // unmarked, but shares no edge
  AddVertex(model, {6, 5, 0});
  AddTriangle(model, 0, 0, 1, 2);
  AddTriangle(model, 0, 2, 3, 1);  // wound against its neighbour
  AddTriangle(model, 0, 4, 5, 2);  // touches the region at one corner only

  CaptureOutput([&] { NormaliseBoneFrames(model); });

  const int expected[3][3] = {{0, 1, 2}, {2, 3, 1}, {4, 5, 2}};
  for (int t = 0; t < 3; ++t) {
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(model.triangles[t].corners[k].vertexIndex, expected[t][k]);
    }
  }
}

TEST_F(BoneNormalisationTest, ZeroLengthAxisAndDegenerateTrianglesDoNotStopTheStage) {
  SkeletalModel model = MakeModel(2, 1);
  SetAxes(model.frames[0].boneTransforms[1], {0, 0, 0}, {0, 1, 0}, {0, 0, 1});
  SetAxes(model.frames[0].boneTransforms[0], {1, 0, 0}, {0, 1, 0}, {0, 0, -1});
  AddVertex(model, {1, 1, 1}, 1);
  AddVertex(model, {0, 0, 1});
  AddVertex(model, {0, 0, 1});  // coincides with vertex 1
  AddTriangle(model, 0, 0, 1, 2);
  AddTriangle(model, 0, 1, 2, 0);

  CaptureOutput([&] { NormaliseBoneFrames(model); });

  const BoneTransform& t = model.frames[0].boneTransforms[1];
  EXPECT_EQ(t.axisX, (Vec3{0, 0, 0}));
  EXPECT_EQ(t.axisY, (Vec3{0, 0, 0}));
  EXPECT_EQ(t.axisZ, (Vec3{0, 0, 0}));
  EXPECT_EQ(model.vertices[0].weights[0].offset, (Vec3{0, 0, 0}));
}

TEST_F(BoneNormalisationTest, TooManyVerticesIsFatal) {
  SkeletalModel model = MakeModel(1, 1);
  for (int v = 0; v <= MAX_VERTICES; ++v) AddVertex(model, {});
  EXPECT_EQ(FatalMessage([&] { NormaliseBoneFrames(model); }),
            "Too many vertices 4097 out of 4096 in model test.skl\n");
}

}  // namespace
