/*
 * Tests ComputeFrameBounds on small models. Each frame gets an axis-aligned box and a radius from
 * the vertices of its counted surfaces, posed by that frame's bone transforms. The cases check
 * hand-worked boxes and radii, which surface names are left out depending on the origin name and
 * the body-model flag, and that the result matches bit for bit a box built one vertex at a time
 * with ComputeFramePositions and AddPointToBounds.
 */
#include "compiler/stages/frame_bounds.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>

#include "compiler/model/pose.h"
#include "tests/model_builder.h"
#include "tests/test_support.h"

using namespace corvask;
using namespace common;

namespace {

class FrameBoundsTest : public CompilerTest {};

TEST_F(FrameBoundsTest, BoxAndRadiusPerFrame) {
  struct Case {
    const char* what;
    Vec3 corners[3];
    Vec3 mins, maxs;
    float radius;
  };
  // The radius is the length of the box corner farthest from the origin, not of any vertex. In the
  // negative-side case no vertex lies 5 away, but the corner (-4, -3, 0) does. In the first case
  // the corner (1, 2, 3) gives √14 while no vertex is farther than 3.
  const Case cases[] = {
      {"corners on the axes", {{1, 0, 0}, {0, 2, 0}, {0, 0, 3}}, {0, 0, 0}, {1, 2, 3},
       std::sqrt(14.0f)},
      {"radius measured from the origin", {{10, 0, 0}, {11, 0, 0}, {10.5f, 0, 0}}, {10, 0, 0},
       {11, 0, 0}, 11},
      {"negative side", {{-4, 0, 0}, {1, -3, 0}, {0, 0, 0}}, {-4, -3, 0}, {1, 0, 0}, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SkeletalModel model = MakeModel(1, 2);
    // In frame 1 the only bone moves 100 along z, so that frame's box is frame 0's box shifted by
    // (0, 0, 100).
    model.frames[1].boneTransforms[0].origin = {0, 0, 100};
    for (const Vec3& corner : c.corners) AddVertex(model, corner);
    // This vertex belongs to no triangle. Because every expected box leaves it out, only vertices
    // in surfaces are counted.
    AddVertex(model, {50, 50, 50});  // in no surface
    AddSurfaceTriangle(model, AddSurface(model, "skin", 0), 0, 1, 2);

    ComputeFrameBounds(model, "origin");

    EXPECT_EQ(model.frames[0].boundsMin, c.mins);
    EXPECT_EQ(model.frames[0].boundsMax, c.maxs);
    EXPECT_FLOAT_EQ(model.frames[0].radius, c.radius);
    EXPECT_EQ(model.frames[1].boundsMin, Add(c.mins, {0, 0, 100}));
    EXPECT_EQ(model.frames[1].boundsMax, Add(c.maxs, {0, 0, 100}));
  }
}

TEST_F(FrameBoundsTest, MarkersAndBodyHeadSurfacesAreLeftOut) {
  struct Case {
    const char* surface;
    const char* origin;
    int bodyModel;
    bool counted;
  };
  // Surface names equal to the origin name, compared without case, are left out, while "origin"
  // counts when the origin is "base". "TAG_Weapon" is left out but a plain "tag" counts. An h_
  // prefix in either case is left out only when isBodyModel is set.
  const Case cases[] = {
      {"TAG_Weapon", "origin", 0, false}, {"Origin", "origin", 0, false},
      {"base", "BASE", 0, false},         {"origin", "base", 0, true},
      {"h_hat", "origin", 1, false},      {"H_Hat", "origin", 1, false},
      {"h_hat", "origin", 0, true},       {"tag", "origin", 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.surface << " body " << c.bodyModel);
    SkeletalModel model = MakeModel(1, 1);
    model.isBodyModel = c.bodyModel;
    AddVertex(model, {1, 0, 0});
    AddVertex(model, {0, 2, 0});
    AddVertex(model, {0, 0, 3});
    AddSurfaceTriangle(model, AddSurface(model, c.surface, 0), 0, 1, 2);

    ComputeFrameBounds(model, c.origin);

    const Frame& frame = model.frames[0];
    if (c.counted) {
      EXPECT_EQ(frame.boundsMax, (Vec3{1, 2, 3}));
    } else {
      // With nothing counted, the box keeps its cleared values of ±99999 on each axis. The radius
      // is then that box's corner length, 99999·√3 ≈ 173203.
      EXPECT_EQ(frame.boundsMin, (Vec3{99999, 99999, 99999}));
      EXPECT_EQ(frame.boundsMax, (Vec3{-99999, -99999, -99999}));
      EXPECT_FLOAT_EQ(frame.radius, 173203.34f);
    }
  }
}

// Many vertices of up to four weights on moving bones, skinned in batches:
// every frame's box is bit for bit the box of the one-vertex form.
TEST_F(FrameBoundsTest, SameBoxAsSkinningOneVertexAtATime) {
  // The fixed seed gives the same transforms and vertices on every run.
  std::mt19937 random(11);
  std::uniform_real_distribution<float> value(-20.0f, 20.0f);
  std::uniform_int_distribution<int> bone(0, 5), count(1, 4);
  SkeletalModel model = MakeModel(6, 5);
  for (Frame& frame : model.frames) {
    for (BoneTransform& t : frame.boneTransforms) {
      t.origin = {value(random), value(random), value(random)};
      t.axisX = {value(random) / 20, value(random) / 20, value(random) / 20};
      t.axisY = {value(random) / 20, value(random) / 20, value(random) / 20};
    }
  }
  for (int v = 0; v < 300; ++v) {
    AddVertex(model, {value(random), value(random), value(random)}, bone(random));
    SkinVertex& vertex = model.vertices.back();
    // Weight counts run from 1 to 4 and each weight gets a bone from 0 to 5, so the batched
    // skinning meets every count on moving bones.
    vertex.numWeights = count(random);
    for (int w = 0; w < vertex.numWeights; ++w) {
      vertex.weights[w] = {bone(random), {value(random), value(random), value(random)}, value(random) / 13};
    }
  }
  int surface = AddSurface(model, "skin", 0);
  // 300 vertices make exactly 100 triangles, so every vertex is in the surface and the reference
  // box covers all 300.
  for (int v = 0; v + 2 < 300; v += 3) AddSurfaceTriangle(model, surface, v, v + 1, v + 2);

  ComputeFrameBounds(model, "origin");

  FramePose pose;
  for (int f = 0; f < model.numFrames; ++f) {
    SCOPED_TRACE(f);
    ComputeFramePositions(model, f, pose);
    Vec3 mins, maxs;
    ClearBounds(mins, maxs);
    for (int v = 0; v < 300; ++v) AddPointToBounds(pose.positions[v], mins, maxs);
    for (int i = 0; i < 3; ++i) {
      // Comparing bit patterns instead of float values also catches differences that == ignores,
      // such as -0 against +0.
      EXPECT_EQ(std::bit_cast<uint32_t>(model.frames[f].boundsMin[i]), std::bit_cast<uint32_t>(mins[i]));
      EXPECT_EQ(std::bit_cast<uint32_t>(model.frames[f].boundsMax[i]), std::bit_cast<uint32_t>(maxs[i]));
    }
  }
}

}  // namespace
