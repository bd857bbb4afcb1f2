// Vector, matrix and bounds operations, and frames from marker triangles.
#include "common/vec_math.h"

#include <gtest/gtest.h>

#include "compiler/console.h"
#include "tests/test_support.h"

using namespace corvask;
using namespace common;

namespace {

class VecMath : public CompilerTest {};

TEST_F(VecMath, CrossAndMatrixProducts) {
  EXPECT_EQ(Cross({1, 0, 0}, {0, 1, 0}), (Vec3{0, 0, 1}));
  Mat3 m{{{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}};
  // The transposed product sums the rows weighted by (1,0,0), giving row 0. MultiplyVector then
  // dots each row with row 0, giving 1, 0 and 0.
  EXPECT_EQ(MultiplyVectorTransposed(m, {1, 0, 0}), m.row[0]);
  EXPECT_EQ(MultiplyVector(m, m.row[0]), (Vec3{1, 0, 0}));
  // MultiplyAdd is a + s·b: (1,1,1) + 0.5·(2,4,6) = (2,3,4).
  EXPECT_EQ(MultiplyAdd({1, 1, 1}, 0.5, {2, 4, 6}), (Vec3{2, 3, 4}));
}

TEST_F(VecMath, NormalisationAtZeroLength) {
  // For the zero vector, Normalize and NormalizeInto return length 0, write zero and print
  // nothing. Only Normalized prints a warning.
  Vec3 zero;
  std::string out = CaptureOutput([&] {
    Vec3 copy = zero;
    EXPECT_EQ(Normalize(copy), 0.0f);
    EXPECT_EQ(copy, Vec3{});
    Vec3 into{7, 7, 7};
    EXPECT_EQ(NormalizeInto(zero, into), 0.0f);
    EXPECT_EQ(into, Vec3{});
  });
  EXPECT_EQ(out, "");
  out = CaptureOutput([&] { EXPECT_EQ(Normalized(zero), Vec3{}); });
  EXPECT_EQ(out, "Cant normalize ZERO vector\n");
}

TEST_F(VecMath, NormalisationOfALengthFiveVector) {
  Vec3 out;
  // |(3,0,4)| = 5, so the unit vector is (0.6,0,0.8). Those components are compared within a few
  // ulps, since 0.6 and 0.8 are not exact in float.
  EXPECT_EQ(NormalizeInto({3, 0, 4}, out), 5.0f);
  EXPECT_FLOAT_EQ(out.x, 0.6f);
  EXPECT_EQ(out.y, 0.0f);
  EXPECT_FLOAT_EQ(out.z, 0.8f);
  Vec3 v{0, 0, -2};
  EXPECT_EQ(Normalize(v), 2.0f);
  EXPECT_EQ(v, (Vec3{0, 0, -1}));
  EXPECT_EQ(Normalized({0, 3, 0}), (Vec3{0, 1, 0}));
  EXPECT_EQ(VectorLength({}), 0.0f);
}

TEST_F(VecMath, BoundsStartClearedAndTakeTheFirstPointWhole) {
  Vec3 mins, maxs;
  ClearBounds(mins, maxs);
  // Bounds start inverted at ±99999, so the first point sets both corners and later points only
  // widen them.
  EXPECT_EQ(mins, (Vec3{99999, 99999, 99999}));
  EXPECT_EQ(maxs, (Vec3{-99999, -99999, -99999}));
  AddPointToBounds({1, 2, 3}, mins, maxs);
  EXPECT_EQ(mins, (Vec3{1, 2, 3}));
  EXPECT_EQ(maxs, (Vec3{1, 2, 3}));
  AddPointToBounds({-1, 5, 3}, mins, maxs);
  // (-1,5,3) lowers the minimum x and raises the maximum y, and the other components keep their
  // values.
  EXPECT_EQ(mins, (Vec3{-1, 2, 3}));
  EXPECT_EQ(maxs, (Vec3{1, 5, 3}));
}

TEST_F(VecMath, TagFrameFromAScaleneTriangle) {
  BoneTransform t;
  ASSERT_TRUE(ComputeTagFromTri({0, 0, 0}, {2, 0, 0}, {0, 1, 0}, t));
  EXPECT_EQ(t.origin, (Vec3{0, 0, 0}));
  EXPECT_EQ(t.axisX, (Vec3{1, 0, 0}));
  EXPECT_EQ(t.axisY, (Vec3{0, -1, 0}));
  EXPECT_EQ(t.axisZ, (Vec3{0, 0, -1}));
}

TEST_F(VecMath, TagFrameOriginIsOppositeTheLongestSide) {
  // The same triangle with its corners rotated: the frame must not change.
  BoneTransform a, b;
  // Both orderings have the longest side between (2,0,0) and (0,1,0), so the origin stays (0,0,0)
  // whichever position that corner is given in.
  ASSERT_TRUE(ComputeTagFromTri({2, 0, 0}, {0, 1, 0}, {0, 0, 0}, a));
  ASSERT_TRUE(ComputeTagFromTri({0, 1, 0}, {0, 0, 0}, {2, 0, 0}, b));
  for (const BoneTransform& t : {a, b}) {
    EXPECT_EQ(t.origin, (Vec3{0, 0, 0}));
    EXPECT_EQ(t.axisX, (Vec3{1, 0, 0}));
    EXPECT_EQ(t.axisY, (Vec3{0, -1, 0}));
    EXPECT_EQ(t.axisZ, (Vec3{0, 0, -1}));
  }
}

TEST_F(VecMath, TagFrameBreaksLengthTiesInSideOrder) {
  // Right isosceles: side 1 is the longest; sides 0 and 2 tie, so side 0 is
  // the middle side (x axis) and side 2 the short side (y axis).
  BoneTransform t;
  ASSERT_TRUE(ComputeTagFromTri({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, t));
  EXPECT_EQ(t.origin, (Vec3{0, 0, 0}));
  EXPECT_EQ(t.axisX, (Vec3{1, 0, 0}));
  EXPECT_EQ(t.axisY, (Vec3{0, -1, 0}));
  EXPECT_EQ(t.axisZ, (Vec3{0, 0, -1}));
  // Equilateral: side 0 counts as the longest, origin at P2; side 1 middle.
  ASSERT_TRUE(ComputeTagFromTri({0, 0, 0}, {2, 0, 0}, {1, 1.7320508f, 0}, t));
  EXPECT_EQ(t.origin, (Vec3{1, 1.7320508f, 0}));
  EXPECT_NEAR(Dot(t.axisX, t.axisY), 0.0f, 1e-6f);
  EXPECT_NEAR(Dot(Cross(t.axisX, t.axisY), t.axisZ), 1.0f, 1e-6f);
}

TEST_F(VecMath, TagFrameFailsOnCoincidentCornersAndWritesNothing) {
  BoneTransform t;
  t.origin = {9, 9, 9};
  std::string out;
  {
    VerboseOutput verbose(true);
    // The verbose scope closes before the second call, which fails silently. On failure t keeps
    // its earlier origin (9,9,9).
    out = CaptureOutput([&] { EXPECT_FALSE(ComputeTagFromTri({1, 1, 1}, {1, 1, 1}, {0, 1, 0}, t)); });
  }
  EXPECT_EQ(out, "ComputeTagFromTri: Triangle has a zero length side, aborting\n");
  EXPECT_EQ(t.origin, (Vec3{9, 9, 9}));
  // Corners 1 and 2 coincide here, making side 1 zero length.
  out = CaptureOutput([&] { EXPECT_FALSE(ComputeTagFromTri({0, 0, 0}, {1, 0, 0}, {1, 0, 0}, t)); });
  EXPECT_EQ(out, "");
}

}  // namespace
