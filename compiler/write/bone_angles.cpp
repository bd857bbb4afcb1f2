// Angle conversions for the MDS bone encoding.
#include "compiler/write/bone_angles.h"

#include <cmath>

namespace corvask {

using namespace common;

namespace {

// The low 16 bits of a step count truncated toward zero. Values that do not
// fit a 64-bit integer (and NaN) give 0 instead of undefined behaviour.
uint16_t LowSteps(double steps) {
  if (!(std::fabs(steps) < 9.0e18)) return 0;
  int64_t k = static_cast<int64_t>(steps);
  return static_cast<uint16_t>(k & 0xffff);
}

// The elevation of VectorToAngles in degrees, in [0, 360), before rounding:
// the same operations, without the yaw.
double Elevation(double x, double y, double z) {
  if (x == 0 && y == 0) return z > 0 ? 90 : 270;
  double elevation = std::atan2(z, std::sqrt(x * x + y * y)) * kDegreesPerRadian;
  if (elevation < 0) elevation += 360;
  return elevation;
}

// The rotation of RotateAroundAxis, expanded where it is used so that a
// constant axis folds into the few operations it changes exactly (a product
// with 1 is the other factor; products with 0 stay, for their signs).
[[gnu::always_inline]] inline Vec3 Rotate(const Vec3& point, const Vec3& axis, float degrees) {
  double theta = degrees * kPi * kOneOver180;
  double c = std::cos(theta);
  double s = std::sin(theta);
  double px = point.x, py = point.y, pz = point.z;
  double ax = axis.x, ay = axis.y, az = axis.z;
  double crossX = ay * pz - az * py;
  double crossY = az * px - ax * pz;
  double crossZ = ax * py - ay * px;
  double along = (ax * px + ay * py + az * pz) * (1 - c);
  return Vec3{static_cast<float>(px * c + crossX * s + ax * along),
              static_cast<float>(py * c + crossY * s + ay * along),
              static_cast<float>(pz * c + crossZ * s + az * along)};
}

}  // namespace

float SnapAngle(float degrees) {
  return static_cast<float>(LowSteps(degrees * kStepsPerDegree) * kDegreesPerStep);
}

float SnapAngle180(float degrees) {
  float snapped = SnapAngle(degrees);
  return snapped > 180.0f ? snapped - 360.0f : snapped;
}

uint16_t AngleToShort(float degrees) { return LowSteps(degrees * kStepsPerDegree); }

Vec3 VectorToAngles(const Vec3& v) {
  // Everything in double precision; each angle is rounded to a float only
  // once, at the end.
  const double x = v.x, y = v.y, z = v.z;
  double yaw;
  if (x == 0 && y == 0) {
    yaw = 0;
  } else if (x != 0) {
    yaw = std::atan2(y, x) * kDegreesPerRadian;
    if (yaw < 0) yaw += 360;
  } else {
    yaw = y > 0 ? 90 : 270;
  }
  return Vec3{static_cast<float>(-Elevation(x, y, z)), static_cast<float>(yaw), 0.0f};
}

Vec3 RotateAroundAxis(const Vec3& point, const Vec3& axis, float degrees) {
  return Rotate(point, axis, degrees);
}

Vec3 MatrixToAngles(const Mat3& m) {
  Vec3 angles = VectorToAngles(m.row[0]);
  Vec3 r1 = Rotate(m.row[1], Vec3{0, 0, 1}, -angles[YAW]);
  Vec3 r2 = Rotate(r1, Vec3{0, 1, 0}, -angles[PITCH]);
  // Only the pitch of r2 is needed.
  float b = SnapAngle180(static_cast<float>(-Elevation(r2.x, r2.y, r2.z)));
  float roll;
  if (r2.y >= 0) {
    roll = -b;
  } else {
    roll = b >= 0 ? b - 180.0f : b + 180.0f;
  }
  angles[ROLL] = roll;
  return angles;
}

}  // namespace corvask
