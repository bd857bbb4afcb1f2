/*
 * Checks the TurnModel, ScaleModel and ReverseFrames placement stages. Each test sets a few bone
 * transforms or vertex offsets, runs the stage in place, and checks what changes and what must
 * stay.
 */
#include "compiler/stages/placement.h"

#include <gtest/gtest.h>

#include "tests/model_builder.h"
#include "tests/test_support.h"

using namespace corvask;
using namespace common;

namespace {

class PlacementTest : public CompilerTest {};

// A quarter turn about z takes (x, y, z) to (-y, x, z), so origin (1, 2, 3) becomes (-2, 1, 3) and
// the x and y axes turn the same way. The vertex offset (4, 5, 6) stays as stored.
TEST_F(PlacementTest, QuarterTurnMovesXOntoY) {
  SkeletalModel model = MakeModel(1, 2);
  model.frames[1].boneTransforms[0].origin = {1, 2, 3};
  AddVertex(model, {4, 5, 6});

  TurnModel(model);

  const BoneTransform& t = model.frames[1].boneTransforms[0];
  EXPECT_EQ(t.origin, (Vec3{-2, 1, 3}));
  EXPECT_EQ(t.axisX, (Vec3{0, 1, 0}));
  EXPECT_EQ(t.axisY, (Vec3{-1, 0, 0}));
  EXPECT_EQ(t.axisZ, (Vec3{0, 0, 1}));
  EXPECT_EQ(model.frames[0].boneTransforms[0].origin, (Vec3{0, 0, 0}));
  EXPECT_EQ(model.vertices[0].weights[0].offset, (Vec3{4, 5, 6}));
}

// Factor 2 doubles offset (1, 2, 3) and origin (-1, 0, 4), while the axis (2, 0, 0) and the weight
// 0.5 stay. Factor 1 changes nothing.
TEST_F(PlacementTest, ScaleMultipliesOffsetsAndOriginsOnly) {
  struct Case {
    float factor;
    Vec3 offset, origin;
  };
  const Case cases[] = {{2.0f, {2, 4, 6}, {-2, 0, 8}}, {1.0f, {1, 2, 3}, {-1, 0, 4}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.factor);
    SkeletalModel model = MakeModel(2, 1);
    model.frames[0].boneTransforms[1].origin = {-1, 0, 4};
    model.frames[0].boneTransforms[1].axisX = {2, 0, 0};
    int v = AddVertex(model, {1, 2, 3}, 1);
    model.vertices[v].weights[0].weight = 0.5f;

    ScaleModel(model, c.factor);

    const BoneTransform& t = model.frames[0].boneTransforms[1];
    EXPECT_EQ(model.vertices[v].weights[0].offset, c.offset);
    EXPECT_EQ(t.origin, c.origin);
    EXPECT_EQ(t.axisX, (Vec3{2, 0, 0}));
    EXPECT_EQ(model.vertices[v].weights[0].weight, 0.5f);
  }
}

// The counts are one frame, an even count, and an odd count whose middle frame stays put. With 5
// frames, frame 0 takes frame 4's origin and frame 2 keeps its own.
TEST_F(PlacementTest, ReverseSwapsTransformsAroundTheMiddle) {
  for (int frames : {1, 4, 5}) {
    SCOPED_TRACE(frames);
    SkeletalModel model = MakeModel(1, frames);
    for (int f = 0; f < frames; ++f) {
      model.frames[f].boneTransforms[0].origin = {static_cast<float>(f), 0, 0};
      model.frames[f].radius = static_cast<float>(f);
    }

    ReverseFrames(model);

    for (int f = 0; f < frames; ++f) {
      EXPECT_EQ(model.frames[f].boneTransforms[0].origin.x, frames - 1 - f);
      EXPECT_EQ(model.frames[f].radius, f);  // only the transforms move
    }
  }
}

}  // namespace
