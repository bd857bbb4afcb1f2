// Point and matrix arithmetic of the host layer.
#include "exporter/host/host_math.h"

#include <cmath>

namespace host {

Point3 operator+(const Point3& a, const Point3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Point3 operator-(const Point3& a, const Point3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Point3 operator*(const Point3& a, float s) { return {a.x * s, a.y * s, a.z * s}; }

float Length(const Point3& p) { return std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z); }

// A zero-length vector is returned unchanged, which avoids dividing by zero.
Point3 Normalize(const Point3& p) {
  float length = Length(p);
  if (length == 0) return p;
  return {p.x / length, p.y / length, p.z / length};
}

Point3 CrossProd(const Point3& a, const Point3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

Matrix3::Matrix3() {
  rows_[0] = {1, 0, 0};
  rows_[1] = {0, 1, 0};
  rows_[2] = {0, 0, 1};
  rows_[3] = {0, 0, 0};
}

// Only the three axis rows are normalised; the translation row stays as it is.
void Matrix3::NoScale() {
  for (int i = 0; i < 3; ++i) rows_[i] = Normalize(rows_[i]);
}

// The point is a row vector, and the fourth row adds the translation. For example, (1,2,3) times
// the identity with row 3 set to (10,0,0) gives (11,2,3).
Point3 operator*(const Point3& p, const Matrix3& m) {
  const Point3& a = m.GetRow(0);
  const Point3& b = m.GetRow(1);
  const Point3& c = m.GetRow(2);
  const Point3& t = m.GetRow(3);
  return {p.x * a.x + p.y * b.x + p.z * c.x + t.x, p.x * a.y + p.y * b.y + p.z * c.y + t.y,
          p.x * a.z + p.y * b.z + p.z * c.z + t.z};
}

// Each axis row of a is sent through b as a point, then b's origin is subtracted so it stays a
// direction. a's translation row is transformed fully.
Matrix3 operator*(const Matrix3& a, const Matrix3& b) {
  Matrix3 result;
  Point3 origin = b.GetRow(3);
  for (int i = 0; i < 3; ++i) result.SetRow(i, a.GetRow(i) * b - origin);
  result.SetRow(3, a.GetRow(3) * b);
  return result;
}

// A singular matrix (zero determinant) gives back the identity.
Matrix3 Inverse(const Matrix3& m) {
  const Point3& a = m.GetRow(0);
  const Point3& b = m.GetRow(1);
  const Point3& c = m.GetRow(2);
  // Columns of the inverse 3x3 part are the cross products of the rows.
  Point3 bc = CrossProd(b, c), ca = CrossProd(c, a), ab = CrossProd(a, b);
  // The determinant is a · (b × c), the triple product of the axis rows.
  float det = a.x * bc.x + a.y * bc.y + a.z * bc.z;
  Matrix3 inv;
  if (det == 0) return inv;
  float s = 1.0f / det;
  inv.SetRow(0, Point3(bc.x * s, ca.x * s, ab.x * s));
  inv.SetRow(1, Point3(bc.y * s, ca.y * s, ab.y * s));
  inv.SetRow(2, Point3(bc.z * s, ca.z * s, ab.z * s));
  inv.SetRow(3, Point3(0, 0, 0));
  // Row 3 of inv is zero here, so this applies only the inverse 3x3 part. Negating the result
  // gives the inverse translation.
  Point3 t = m.GetRow(3) * inv;
  inv.SetRow(3, Point3(-t.x, -t.y, -t.z));
  return inv;
}

Quat QuatFromAxisAngle(const Point3& axis, float degrees) {
  Point3 n = Normalize(axis);
  // Half the angle in radians: degrees·π/360. For 90 degrees this is about 0.785, which gives s =
  // w ≈ 0.707.
  double half = degrees * 3.14159265358979323846 / 360.0;
  float s = static_cast<float>(std::sin(half));
  return {n.x * s, n.y * s, n.z * s, static_cast<float>(std::cos(half))};
}

// A negative dot product flips b so the rotation takes the shorter arc. At dot ≥ 0.9995 the linear
// weights 1-t and t are kept, to avoid dividing by a sine near zero; the result is renormalised
// either way.
Quat Slerp(const Quat& a, const Quat& b, float t) {
  double dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  double sign = 1;
  if (dot < 0) {
    dot = -dot;
    sign = -1;
  }
  double wa = 1 - t, wb = t;
  if (dot < 0.9995) {
    double angle = std::acos(dot);
    double sine = std::sin(angle);
    wa = std::sin((1 - t) * angle) / sine;
    wb = std::sin(t * angle) / sine;
  }
  wb *= sign;
  Quat q{static_cast<float>(wa * a.x + wb * b.x), static_cast<float>(wa * a.y + wb * b.y),
         static_cast<float>(wa * a.z + wb * b.z), static_cast<float>(wa * a.w + wb * b.w)};
  double length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
  return {static_cast<float>(q.x / length), static_cast<float>(q.y / length),
          static_cast<float>(q.z / length), static_cast<float>(q.w / length)};
}

namespace {
// Rotates v by the unit quaternion q.
Point3 Rotate(const Quat& q, const Point3& v) {
  // Uses v + w·t + u × t with t = 2(u × v), which rotates v without building a matrix.
  Point3 u(q.x, q.y, q.z);
  Point3 t = CrossProd(u, v) * 2.0f;
  return v + t * q.w + CrossProd(u, t);
}
}  // namespace

// Each axis row is the rotated unit axis scaled by its own factor, and row 3 is the position. A
// point p times the result is therefore scaled, then rotated, then translated.
Matrix3 ComposeTransform(const Point3& position, const Quat& rotation, const Point3& scale) {
  Matrix3 m;
  m.SetRow(0, Rotate(rotation, Point3(1, 0, 0)) * scale.x);
  m.SetRow(1, Rotate(rotation, Point3(0, 1, 0)) * scale.y);
  m.SetRow(2, Rotate(rotation, Point3(0, 0, 1)) * scale.z);
  m.SetRow(3, position);
  return m;
}

}  // namespace host
