#include "common/vec_math.h"

#include <cmath>
#include <cstdio>

#include "common/failure_hook.h"

float VectorLength(const Vec3& a) {
  float sum = a.x * a.x + a.y * a.y + a.z * a.z;
  return static_cast<float>(std::sqrt(static_cast<double>(sum)));
}

float Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

Vec3 Add(const Vec3& a, const Vec3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }

Vec3 Subtract(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

Vec3 Scale(const Vec3& a, float s) { return {a.x * s, a.y * s, a.z * s}; }

Vec3 Cross(const Vec3& a, const Vec3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

Vec3 MultiplyAdd(const Vec3& a, double s, const Vec3& b) {
  return {static_cast<float>(a.x + s * b.x), static_cast<float>(a.y + s * b.y),
          static_cast<float>(a.z + s * b.z)};
}

float Normalize(Vec3& a) {
  float length = VectorLength(a);
  if (length == 0.0f) return 0.0f;
  float inverse = 1.0f / length;
  a = Scale(a, inverse);
  return length;
}

float NormalizeInto(const Vec3& a, Vec3& out) {
  float length = VectorLength(a);
  if (length == 0.0f) {
    out = Vec3{};
    return 0.0f;
  }
  float inverse = 1.0f / length;
  out = Scale(a, inverse);
  return length;
}

Vec3 Normalized(const Vec3& a) {
  float length = VectorLength(a);
  if (length == 0.0f) {
    std::printf("Cant normalize ZERO vector\n");
    length = 0.1f;
  }
  return {a.x / length, a.y / length, a.z / length};
}

Vec3 MultiplyVector(const Mat3& m, const Vec3& v) {
  return {Dot(m.row[0], v), Dot(m.row[1], v), Dot(m.row[2], v)};
}

Vec3 MultiplyVectorTransposed(const Mat3& m, const Vec3& v) {
  Vec3 r;
  for (int i = 0; i < 3; ++i) {
    r[i] = v.x * m.row[0][i] + v.y * m.row[1][i] + v.z * m.row[2][i];
  }
  return r;
}

void ClearBounds(Vec3& mins, Vec3& maxs) {
  mins = {99999.0f, 99999.0f, 99999.0f};
  maxs = {-99999.0f, -99999.0f, -99999.0f};
}

void AddPointToBounds(const Vec3& p, Vec3& mins, Vec3& maxs) {
  for (int i = 0; i < 3; ++i) {
    if (p[i] < mins[i]) mins[i] = p[i];
    if (p[i] > maxs[i]) maxs[i] = p[i];
  }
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
