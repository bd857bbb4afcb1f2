#include "common/vec_math.h"

#include <gtest/gtest.h>

#include "tests/test_support.h"

namespace {

TEST(VecMath, CrossAndMatrixProducts) {
  EXPECT_EQ(Cross({1, 0, 0}, {0, 1, 0}), (Vec3{0, 0, 1}));
  Mat3 m{{{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}};
  EXPECT_EQ(MultiplyVectorTransposed(m, {1, 0, 0}), m.row[0]);
  EXPECT_EQ(MultiplyVector(m, m.row[0]), (Vec3{1, 0, 0}));
}

}  // namespace
