// Bone orientation encoding: 16-bit angles, direction angles and matrix
// angles, including the rounding quirks the file format depends on.
#include "compiler/write/bone_angles.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace corvask;
using namespace common;

namespace {

TEST(AngleToShortTest, TruncatesTowardZeroAndWraps) {
  struct Case {
    float degrees;
    uint16_t expected;
  } cases[] = {
      {90, 16384},    {-90, 49152}, {180, 32768},  {-180, 32768}, {360, 0},
      {45, 8192},     {-0.004f, 0}, {179.99999f, 32767},
      {30, 5461},     {-330, 5462},  // a negative angle lands one step higher
  };
  for (const Case& c : cases) EXPECT_EQ(AngleToShort(c.degrees), c.expected) << c.degrees;
}

TEST(SnapAngleTest, MovesOntoTheGrid) {
  EXPECT_FLOAT_EQ(SnapAngle(-90), 270.0f);
  EXPECT_FLOAT_EQ(SnapAngle(360), 0.0f);
  EXPECT_FLOAT_EQ(SnapAngle(0.006f), static_cast<float>(kDegreesPerStep));
  EXPECT_FLOAT_EQ(SnapAngle180(180), 180.0f);
  EXPECT_FLOAT_EQ(SnapAngle180(270), -90.0f);
  EXPECT_FLOAT_EQ(SnapAngle180(-45), -45.0f);
}

TEST(VectorToAnglesTest, GivesPitchAndYaw) {
  struct Case {
    Vec3 v;
    float pitch, yaw;
  } cases[] = {
      {{0, 0, 1}, -90, 0},  {{0, 0, -1}, -270, 0}, {{0, 0, 0}, -270, 0}, {{0, 1, 0}, 0, 90},
      {{0, -1, 0}, 0, 270}, {{1, 1, 0}, 0, 45},    {{1, 0, 1}, -45, 0},  {{1, 0, -1}, -315, 0},
      {{-1, 0, 0}, 0, 180},  // 179.999995 before rounding to a float, exactly 180 after
  };
  for (const Case& c : cases) {
    Vec3 angles = VectorToAngles(c.v);
    EXPECT_EQ(angles[PITCH], c.pitch) << c.v.x << " " << c.v.y << " " << c.v.z;
    EXPECT_EQ(angles[YAW], c.yaw) << c.v.x << " " << c.v.y << " " << c.v.z;
    EXPECT_EQ(angles[ROLL], 0.0f);
  }
}

// Directions whose angles land one 16-bit step apart depending on whether
// atan2 and the horizontal length are taken in double precision (and each
// angle rounded to a float once, at the end) or in single precision.
TEST(VectorToAnglesTest, WorksInDoublePrecisionUpToTheFinalRounding) {
  struct Case {
    Vec3 v;
    uint16_t pitch, yaw;
  } cases[] = {
      {{-0.084f, -0.795f, 0}, 0, 48053},        // single-precision atan2: 48054
      {{0.873f, -0.957f, -0.633f}, 4742, 56865},  // single-precision elevation: 4741
      {{0.684f, 0.788f, 0.315f}, 62479, 8927},    // single-precision elevation: 62478
      {{-1, 0, 0}, 0, 32768},
  };
  for (const Case& c : cases) {
    Vec3 angles = VectorToAngles(c.v);
    EXPECT_EQ(AngleToShort(angles[PITCH]), c.pitch) << c.v.x << " " << c.v.y << " " << c.v.z;
    EXPECT_EQ(AngleToShort(angles[YAW]), c.yaw) << c.v.x << " " << c.v.y << " " << c.v.z;
  }
}

TEST(RotateAroundAxisTest, IsRightHanded) {
  Vec3 r = RotateAroundAxis(Vec3{1, 0, 0}, Vec3{0, 0, 1}, 90);
  EXPECT_NEAR(r.x, 0, 1e-6);
  EXPECT_NEAR(r.y, 1, 1e-6);
  EXPECT_NEAR(r.z, 0, 1e-6);
}

// The matrix of the encoding's convention for (pitch, yaw, roll): rows
// forward, left, up.
Mat3 ConventionMatrix(double pitch, double yaw, double roll) {
  const double k = kPi / 180;
  double sp = std::sin(pitch * k), cp = std::cos(pitch * k);
  double sy = std::sin(yaw * k), cy = std::cos(yaw * k);
  double sr = std::sin(roll * k), cr = std::cos(roll * k);
  Mat3 m;
  m.row[0] = Vec3{float(cp * cy), float(cp * sy), float(-sp)};
  m.row[1] = Vec3{float(sr * sp * cy - cr * sy), float(sr * sp * sy + cr * cy), float(sr * cp)};
  m.row[2] = Vec3{float(cr * sp * cy + sr * sy), float(cr * sp * sy - sr * cy), float(cr * cp)};
  return m;
}

TEST(MatrixToAnglesTest, InvertsTheConvention) {
  struct Case {
    double pitch, yaw, roll;
    uint16_t shorts[3];
  } cases[] = {
      {0, 0, 0, {0, 0, 0}},
      {0, 90, 0, {0, 16384, 0}},
      {0, 0, 30, {0, 0, 5461}},
      {30, 0, 0, {5462, 0, 0}},  // pitch comes out as -330
      {10, 20, 30, {1821, 3640, 5461}},
  };
  for (const Case& c : cases) {
    Vec3 angles = MatrixToAngles(ConventionMatrix(c.pitch, c.yaw, c.roll));
    EXPECT_EQ(AngleToShort(angles[PITCH]), c.shorts[0]) << c.pitch << " " << c.yaw << " " << c.roll;
    EXPECT_EQ(AngleToShort(angles[YAW]), c.shorts[1]) << c.pitch << " " << c.yaw << " " << c.roll;
    EXPECT_EQ(AngleToShort(angles[ROLL]), c.shorts[2]) << c.pitch << " " << c.yaw << " " << c.roll;
  }
  EXPECT_FLOAT_EQ(MatrixToAngles(ConventionMatrix(30, 0, 0))[PITCH], -330.0f);
}

}  // namespace
