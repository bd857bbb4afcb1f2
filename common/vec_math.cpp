#include "common/vec_math.h"

#include <cmath>
#include <cstdio>

#include "common/failure_hook.h"

namespace common {

Vec3 Normalized(const Vec3& a) {
  float length = VectorLength(a);
  if (length == 0.0f) {
    std::printf("Cant normalize ZERO vector\n");
    length = 0.1f;
  }
  return {a.x / length, a.y / length, a.z / length};
}

bool ComputeTagFromTri(const Vec3& p0, const Vec3& p1, const Vec3& p2, BoneTransform& out) {
  const Vec3 corners[3] = {p0, p1, p2};
  Vec3 sides[3] = {Subtract(p1, p0), Subtract(p2, p1), Subtract(p0, p2)};
  float lengths[3] = {VectorLength(sides[0]), VectorLength(sides[1]), VectorLength(sides[2])};
  if (lengths[0] == 0.0f || lengths[1] == 0.0f || lengths[2] == 0.0f) {
    CommonVerbose("ComputeTagFromTri: Triangle has a zero length side, aborting\n");
    return false;
  }

  // The longest side is the first one not shorter than either other.
  int longest = 0;
  for (int i = 0; i < 3; ++i) {
    if (lengths[i] >= lengths[(i + 1) % 3] && lengths[i] >= lengths[(i + 2) % 3]) {
      longest = i;
      break;
    }
  }
  // Of the other two (in side order), the longer is the middle side; on
  // equal lengths the first of them.
  int first = longest == 0 ? 1 : 0;
  int second = longest == 2 ? 1 : 2;
  int middle = lengths[second] > lengths[first] ? second : first;
  int shortSide = middle == first ? second : first;

  // The corner opposite side i is corner i + 2.
  Vec3 origin = corners[(longest + 2) % 3];

  Vec3 axisY;
  NormalizeInto(sides[shortSide], axisY);
  Vec3 axisX;
  NormalizeInto(sides[middle], axisX);
  axisX = MultiplyAdd(axisX, -static_cast<double>(Dot(axisX, axisY)), axisY);
  NormalizeInto(axisX, axisX);
  Vec3 axisZ;
  NormalizeInto(Cross(sides[middle], sides[shortSide]), axisZ);

  out.origin = origin;
  out.axisX = axisX;
  out.axisY = axisY;
  out.axisZ = axisZ;
  return true;
}

}  // namespace common
