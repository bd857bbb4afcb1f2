// Vector, matrix and bounds operations of the compiler, all on 32-bit floats.
// A Mat3 holds three rows; each row is one axis of the frame it describes,
// expressed in the parent space. Comparisons with zero are exact.
#ifndef COMMON_VEC_MATH_H_
#define COMMON_VEC_MATH_H_

#include <cmath>

namespace common {

struct Vec3 {
  float x = 0, y = 0, z = 0;

  float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
  float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
  bool operator==(const Vec3&) const = default;
};

struct Mat3 {
  Vec3 row[3];
};

// A bone's pose: its origin and its three axes, which are the rows of a Mat3.
struct BoneTransform {
  Vec3 origin;
  Vec3 axisX, axisY, axisZ;

  Mat3 Axes() const { return Mat3{{axisX, axisY, axisZ}}; }
  void SetAxes(const Mat3& m) {
    axisX = m.row[0];
    axisY = m.row[1];
    axisZ = m.row[2];
  }
};

// The small operations are defined inline below: the same IEEE operations
// in the same order wherever they are expanded (no contraction, no
// reassociation), so inlining changes no result bit.
inline float VectorLength(const Vec3& a);
inline float Dot(const Vec3& a, const Vec3& b);
inline Vec3 Add(const Vec3& a, const Vec3& b);
inline Vec3 Subtract(const Vec3& a, const Vec3& b);
inline Vec3 Scale(const Vec3& a, float s);
inline Vec3 Cross(const Vec3& a, const Vec3& b);
// a + s * b, with s in double precision.
inline Vec3 MultiplyAdd(const Vec3& a, double s, const Vec3& b);

// Scales a to unit length in place and returns the old length; a zero
// vector stays zero and 0 is returned, silently.
inline float Normalize(Vec3& a);
// out = a * (1 / length) with the length rounded to a 32-bit float first;
// returns that length. A zero vector gives out = 0 and returns 0, silently.
inline float NormalizeInto(const Vec3& a, Vec3& out);
// Each component divided by the length. A zero vector prints
// "Cant normalize ZERO vector\n" and comes back zero.
Vec3 Normalized(const Vec3& a);

// (row0 . v, row1 . v, row2 . v): a parent-space vector in the frame's axes.
inline Vec3 MultiplyVector(const Mat3& m, const Vec3& v);
// v.x * row0 + v.y * row1 + v.z * row2: a frame-space vector in the parent.
inline Vec3 MultiplyVectorTransposed(const Mat3& m, const Vec3& v);

inline void ClearBounds(Vec3& mins, Vec3& maxs);
inline void AddPointToBounds(const Vec3& p, Vec3& mins, Vec3& maxs);

// Builds a right-handed orthonormal frame from a marker triangle: the origin
// is the corner opposite the longest side, the y axis follows the short side,
// the x axis the middle side. Ties in length are broken in side order (side 0
// = p1 - p0, side 1 = p2 - p1, side 2 = p0 - p2). Fails, leaving out untouched,
// when a side has zero length.
bool ComputeTagFromTri(const Vec3& p0, const Vec3& p1, const Vec3& p2, BoneTransform& out);

inline float VectorLength(const Vec3& a) {
  float sum = a.x * a.x + a.y * a.y + a.z * a.z;
  return static_cast<float>(std::sqrt(static_cast<double>(sum)));
}

inline float Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

inline Vec3 Add(const Vec3& a, const Vec3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }

inline Vec3 Subtract(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

inline Vec3 Scale(const Vec3& a, float s) { return {a.x * s, a.y * s, a.z * s}; }

inline Vec3 Cross(const Vec3& a, const Vec3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

inline Vec3 MultiplyAdd(const Vec3& a, double s, const Vec3& b) {
  return {static_cast<float>(a.x + s * b.x), static_cast<float>(a.y + s * b.y),
          static_cast<float>(a.z + s * b.z)};
}

inline float Normalize(Vec3& a) {
  float length = VectorLength(a);
  if (length == 0.0f) return 0.0f;
  float inverse = 1.0f / length;
  a = Scale(a, inverse);
  return length;
}

inline float NormalizeInto(const Vec3& a, Vec3& out) {
  float length = VectorLength(a);
  if (length == 0.0f) {
    out = Vec3{};
    return 0.0f;
  }
  float inverse = 1.0f / length;
  out = Scale(a, inverse);
  return length;
}

inline Vec3 MultiplyVector(const Mat3& m, const Vec3& v) {
  return {Dot(m.row[0], v), Dot(m.row[1], v), Dot(m.row[2], v)};
}

inline Vec3 MultiplyVectorTransposed(const Mat3& m, const Vec3& v) {
  Vec3 r;
  for (int i = 0; i < 3; ++i) {
    r[i] = v.x * m.row[0][i] + v.y * m.row[1][i] + v.z * m.row[2][i];
  }
  return r;
}

inline void ClearBounds(Vec3& mins, Vec3& maxs) {
  mins = {99999.0f, 99999.0f, 99999.0f};
  maxs = {-99999.0f, -99999.0f, -99999.0f};
}

inline void AddPointToBounds(const Vec3& p, Vec3& mins, Vec3& maxs) {
  for (int i = 0; i < 3; ++i) {
    if (p[i] < mins[i]) mins[i] = p[i];
    if (p[i] > maxs[i]) maxs[i] = p[i];
  }
}

}  // namespace common

#endif  // COMMON_VEC_MATH_H_
