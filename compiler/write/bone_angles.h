// Bone orientation encoding of the MDS file: directions and orientation
// matrices turned into (pitch, yaw, roll) degrees, and degrees turned into
// 16-bit angles (1/65536 of a full turn per step). Angle triples are held in
// a Vec3 as x = pitch, y = yaw, z = roll.
#ifndef COMPILER_WRITE_BONE_ANGLES_H_
#define COMPILER_WRITE_BONE_ANGLES_H_

#include <cstdint>

#include "common/vec_math.h"

namespace corvask {

constexpr double kStepsPerDegree = 182.04444444444445;     // 65536 / 360
constexpr double kDegreesPerStep = 0.0054931640625;        // 360 / 65536
constexpr double kDegreesPerRadian = 57.29577791868204;    // 180 / float(pi)
constexpr double kPi = 3.141592653589793;
constexpr double kOneOver180 = 0.005555555555555556;

// Positions inside an angle triple.
enum AngleIndex { PITCH = 0, YAW = 1, ROLL = 2 };

// Degrees moved onto the 16-bit grid, in [0, 360).
float SnapAngle(float degrees);
// Degrees moved onto the 16-bit grid, in (-180, 180].
float SnapAngle180(float degrees);
// The low 16 bits of degrees * steps per degree, truncated toward zero.
uint16_t AngleToShort(float degrees);

// (pitch, yaw, 0) of a direction, which need not have unit length. Pitch
// lies in (-360, 0], yaw in [0, 360).
common::Vec3 VectorToAngles(const common::Vec3& v);
// Right-handed rotation of point about the unit vector axis by degrees.
common::Vec3 RotateAroundAxis(const common::Vec3& point, const common::Vec3& axis, float degrees);
// (pitch, yaw, roll) of a matrix whose rows are forward, left and up; the
// up row is not read.
common::Vec3 MatrixToAngles(const common::Mat3& m);

}  // namespace corvask

#endif  // COMPILER_WRITE_BONE_ANGLES_H_
