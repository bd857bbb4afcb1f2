// Points and affine matrices of the host's scene. A Matrix3 holds four rows:
// rows 0 to 2 are the x, y and z axes, row 3 the translation; a point is a
// row vector multiplied from the left (p * M).
#ifndef EXPORTER_HOST_HOST_MATH_H_
#define EXPORTER_HOST_HOST_MATH_H_

namespace host {

struct Point3 {
  float x = 0, y = 0, z = 0;
  Point3() = default;
  Point3(float px, float py, float pz) : x(px), y(py), z(pz) {}
  bool operator==(const Point3& o) const { return x == o.x && y == o.y && z == o.z; }
};

Point3 operator+(const Point3& a, const Point3& b);
Point3 operator-(const Point3& a, const Point3& b);
Point3 operator*(const Point3& a, float s);
float Length(const Point3& p);
Point3 Normalize(const Point3& p);   // (0, 0, 0) stays as it is
Point3 CrossProd(const Point3& a, const Point3& b);

class Matrix3 {
 public:
  Matrix3();  // identity
  const Point3& GetRow(int i) const { return rows_[i]; }
  void SetRow(int i, const Point3& p) { rows_[i] = p; }
  Point3 GetTrans() const { return rows_[3]; }
  // Removes the scale: each axis row becomes unit length.
  void NoScale();

 private:
  Point3 rows_[4];
};

Point3 operator*(const Point3& p, const Matrix3& m);
Matrix3 operator*(const Matrix3& a, const Matrix3& b);  // a first, then b
Matrix3 Inverse(const Matrix3& m);

// Unit quaternion (x, y, z, w) for rotations of the scene's animation keys.
struct Quat {
  float x = 0, y = 0, z = 0, w = 1;
};
Quat QuatFromAxisAngle(const Point3& axis, float degrees);
Quat Slerp(const Quat& a, const Quat& b, float t);
// The matrix that scales, then rotates, then translates.
Matrix3 ComposeTransform(const Point3& position, const Quat& rotation, const Point3& scale);

}  // namespace host

#endif  // EXPORTER_HOST_HOST_MATH_H_
