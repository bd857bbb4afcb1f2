// Vector, matrix and bounds operations of the compiler, all on 32-bit floats.
// A Mat3 holds three rows; each row is one axis of the frame it describes,
// expressed in the parent space. Comparisons with zero are exact.
#ifndef COMMON_VEC_MATH_H_
#define COMMON_VEC_MATH_H_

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

float VectorLength(const Vec3& a);
float Dot(const Vec3& a, const Vec3& b);
Vec3 Add(const Vec3& a, const Vec3& b);
Vec3 Subtract(const Vec3& a, const Vec3& b);
Vec3 Scale(const Vec3& a, float s);
Vec3 Cross(const Vec3& a, const Vec3& b);
// a + s * b, with s in double precision.
Vec3 MultiplyAdd(const Vec3& a, double s, const Vec3& b);

// Scales a to unit length in place and returns the old length; a zero
// vector stays zero and 0 is returned, silently.
float Normalize(Vec3& a);
// out = a * (1 / length) with the length rounded to a 32-bit float first;
// returns that length. A zero vector gives out = 0 and returns 0, silently.
float NormalizeInto(const Vec3& a, Vec3& out);
// Each component divided by the length. A zero vector prints
// "Cant normalize ZERO vector\n" and comes back zero.
Vec3 Normalized(const Vec3& a);

// (row0 . v, row1 . v, row2 . v): a parent-space vector in the frame's axes.
Vec3 MultiplyVector(const Mat3& m, const Vec3& v);
// v.x * row0 + v.y * row1 + v.z * row2: a frame-space vector in the parent.
Vec3 MultiplyVectorTransposed(const Mat3& m, const Vec3& v);

void ClearBounds(Vec3& mins, Vec3& maxs);
void AddPointToBounds(const Vec3& p, Vec3& mins, Vec3& maxs);

// Builds a right-handed orthonormal frame from a marker triangle: the origin
// is the corner opposite the longest side, the y axis follows the short side,
// the x axis the middle side. Ties in length are broken in side order (side 0
// = p1 - p0, side 1 = p2 - p1, side 2 = p0 - p2). Fails, leaving out untouched,
// when a side has zero length.
bool ComputeTagFromTri(const Vec3& p0, const Vec3& p1, const Vec3& p2, BoneTransform& out);

#endif  // COMMON_VEC_MATH_H_
