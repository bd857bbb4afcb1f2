// Affine matrices of bone poses, their decomposition, and the bind frame.
#include "tools/inspect/joint_transforms.h"

#include <algorithm>
#include <cmath>

#include "formats/model_pose.h"

namespace corvask {

using namespace common;

// The three pose axes become the first three columns and the origin the fourth. For example,
// identity axes with origin (1, 2, 3) put 1, 2, 3 at m[12], m[13], m[14].
Affine BoneMatrix(const BonePose& pose) {
  Affine m{};
  for (int axis = 0; axis < 3; ++axis) {
    for (int i = 0; i < 3; ++i) m[axis * 4 + i] = pose.axes[axis][i];
  }
  for (int i = 0; i < 3; ++i) m[12 + i] = pose.origin[i];
  m[15] = 1;
  return m;
}

// Column-major product a·b. Applied to a point, b acts first and then a.
Affine Multiply(const Affine& a, const Affine& b) {
  Affine out{};
  for (int column = 0; column < 4; ++column) {
    for (int row = 0; row < 4; ++row) {
      double sum = 0;
      // a[k * 4 + row] is a's entry at (row, k), and b[column * 4 + k] is b's entry at (k,
      // column).
      for (int k = 0; k < 4; ++k) sum += a[k * 4 + row] * b[column * 4 + k];
      out[column * 4 + row] = sum;
    }
  }
  return out;
}

Affine InverseAffine(const Affine& m) {
  // 3x3 inverse by cofactors, then the translation.
  auto at = [&](int row, int column) { return m[column * 4 + row]; };
  double c00 = at(1, 1) * at(2, 2) - at(1, 2) * at(2, 1);
  double c01 = at(1, 2) * at(2, 0) - at(1, 0) * at(2, 2);
  double c02 = at(1, 0) * at(2, 1) - at(1, 1) * at(2, 0);
  // The determinant is expanded along row 0 with the cofactors above. Each inverse entry is a
  // cofactor divided by it.
  double det = at(0, 0) * c00 + at(0, 1) * c01 + at(0, 2) * c02;
  double inv[3][3] = {
      {c00 / det, (at(0, 2) * at(2, 1) - at(0, 1) * at(2, 2)) / det, (at(0, 1) * at(1, 2) - at(0, 2) * at(1, 1)) / det},
      {c01 / det, (at(0, 0) * at(2, 2) - at(0, 2) * at(2, 0)) / det, (at(0, 2) * at(1, 0) - at(0, 0) * at(1, 2)) / det},
      {c02 / det, (at(0, 1) * at(2, 0) - at(0, 0) * at(2, 1)) / det, (at(0, 0) * at(1, 1) - at(0, 1) * at(1, 0)) / det}};
  Affine out{};
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 3; ++column) out[column * 4 + row] = inv[row][column];
    // The inverse translation is −R⁻¹·t, where t is the original translation in m[12..14].
    out[12 + row] = -(inv[row][0] * m[12] + inv[row][1] * m[13] + inv[row][2] * m[14]);
  }
  out[15] = 1;
  return out;
}

std::array<double, 3> TransformPoint(const Affine& m, const std::array<double, 3>& p) {
  std::array<double, 3> out;
  // The point is treated as having w = 1, so the translation column is added.
  for (int i = 0; i < 3; ++i) out[i] = m[i] * p[0] + m[4 + i] * p[1] + m[8 + i] * p[2] + m[12 + i];
  return out;
}

Trs Decompose(const Affine& m) {
  Trs trs;
  trs.translation = {m[12], m[13], m[14]};
  double columns[3][3];
  for (int c = 0; c < 3; ++c) {
    // The scale on each axis is the length of that matrix column. A zero-length column is replaced
    // by its unit axis, so the rotation below stays defined.
    double length = std::sqrt(m[c * 4] * m[c * 4] + m[c * 4 + 1] * m[c * 4 + 1] + m[c * 4 + 2] * m[c * 4 + 2]);
    trs.scale[c] = length;
    for (int i = 0; i < 3; ++i) columns[c][i] = length > 0 ? m[c * 4 + i] / length : (i == c ? 1 : 0);
  }
  double det = columns[0][0] * (columns[1][1] * columns[2][2] - columns[2][1] * columns[1][2]) -
               columns[1][0] * (columns[0][1] * columns[2][2] - columns[2][1] * columns[0][2]) +
               columns[2][0] * (columns[0][1] * columns[1][2] - columns[1][1] * columns[0][2]);
  if (det < 0) {  // a mirror: carried by a negative scale on x
    trs.scale[0] = -trs.scale[0];
    for (double& v : columns[0]) v = -v;
  }
  // Rotation matrix r[row][column] to a unit quaternion.
  auto r = [&](int row, int column) { return columns[column][row]; };
  double trace = r(0, 0) + r(1, 1) + r(2, 2);
  double x, y, z, w;
  // The formula is chosen by the largest of the trace and the three diagonal entries, so s is
  // never close to zero. For example, the identity has trace 3, giving s = 4, w = 1 and x = y = z
  // = 0.
  if (trace > 0) {
    double s = std::sqrt(trace + 1.0) * 2;
    w = 0.25 * s;
    x = (r(2, 1) - r(1, 2)) / s;
    y = (r(0, 2) - r(2, 0)) / s;
    z = (r(1, 0) - r(0, 1)) / s;
  } else if (r(0, 0) > r(1, 1) && r(0, 0) > r(2, 2)) {
    double s = std::sqrt(1.0 + r(0, 0) - r(1, 1) - r(2, 2)) * 2;
    w = (r(2, 1) - r(1, 2)) / s;
    x = 0.25 * s;
    y = (r(0, 1) + r(1, 0)) / s;
    z = (r(0, 2) + r(2, 0)) / s;
  } else if (r(1, 1) > r(2, 2)) {
    double s = std::sqrt(1.0 + r(1, 1) - r(0, 0) - r(2, 2)) * 2;
    w = (r(0, 2) - r(2, 0)) / s;
    x = (r(0, 1) + r(1, 0)) / s;
    y = 0.25 * s;
    z = (r(1, 2) + r(2, 1)) / s;
  } else {
    double s = std::sqrt(1.0 + r(2, 2) - r(0, 0) - r(1, 1)) * 2;
    w = (r(1, 0) - r(0, 1)) / s;
    x = (r(0, 2) + r(2, 0)) / s;
    y = (r(1, 2) + r(2, 1)) / s;
    z = 0.25 * s;
  }
  // Normalising removes rounding drift, so glTF receives a unit quaternion.
  double length = std::sqrt(x * x + y * y + z * z + w * w);
  trs.rotation = {x / length, y / length, z / length, w / length};
  return trs;
}

std::vector<Trs> LocalJointTransforms(const AnimatedModel& model, int frame) {
  // Poses are indexed by bone, so each frame must hold one pose per bone of model.bones.
  const std::vector<BonePose>& poses = model.frames[frame];
  std::vector<Trs> local;
  for (size_t b = 0; b < poses.size(); ++b) {
    Affine global = BoneMatrix(poses[b]);
    int32_t parent = model.bones[b].parentIndex;
    // Local = inverse(parent global) · child global, which gives the child relative to its parent
    // in the same frame.
    if (parent >= 0) global = Multiply(InverseAffine(BoneMatrix(poses[parent])), global);
    local.push_back(Decompose(global));
  }
  return local;
}

int ChooseBindFrame(const AnimatedModel& model) {
  int best = 0;
  double bestSpread = INFINITY;
  for (size_t f = 0; f < model.frames.size(); ++f) {
    // A frame's spread is the largest, over all vertices, of the summed |dx| + |dy| + |dz| between
    // the point placed by the first weight and the point placed by each other weight.
    double spread = 0;
    for (const ModelSurface& surface : model.surfaces) {
      for (const FileVertex& vertex : surface.vertices) {
        // Vertices with fewer than two weights cannot disagree, so they are skipped. If every
        // vertex is skipped, every frame scores 0 and frame 0 is chosen.
        if (vertex.weights.size() < 2) continue;
        Vec3 first = BonePoint(model.frames[f][vertex.weights[0].boneIndex], vertex.weights[0].offset);
        for (size_t k = 1; k < vertex.weights.size(); ++k) {
          Vec3 p = BonePoint(model.frames[f][vertex.weights[k].boneIndex], vertex.weights[k].offset);
          spread = std::max(spread, double(std::fabs(p.x - first.x) + std::fabs(p.y - first.y) + std::fabs(p.z - first.z)));
        }
      }
    }
    // The strict comparison keeps the earliest frame among equal spreads.
    if (spread < bestSpread) {
      bestSpread = spread;
      best = static_cast<int>(f);
    }
  }
  return best;
}

}  // namespace corvask
