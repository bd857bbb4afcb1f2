// The bone poses of an animated model as glTF joints need them: affine
// matrices, local to the parent joint, split into translation, rotation and
// scale; and the bind pose the skinned meshes are given in.
#ifndef TOOLS_INSPECT_JOINT_TRANSFORMS_H_
#define TOOLS_INSPECT_JOINT_TRANSFORMS_H_

#include <array>
#include <vector>

#include "formats/animated_model.h"

namespace corvask {

// A 4x4 affine matrix in column-major order, as glTF stores matrices.
using Affine = std::array<double, 16>;

// The matrix that takes a point from the bone's space to model space.
Affine BoneMatrix(const BonePose& pose);
Affine Multiply(const Affine& a, const Affine& b);
// Inverse of an affine matrix whose 3x3 part is invertible.
Affine InverseAffine(const Affine& m);
std::array<double, 3> TransformPoint(const Affine& m, const std::array<double, 3>& p);

struct Trs {
  std::array<double, 3> translation{0, 0, 0};
  std::array<double, 4> rotation{0, 0, 0, 1};  // quaternion x, y, z, w
  std::array<double, 3> scale{1, 1, 1};
};

// Splits an affine matrix into translation, rotation and scale (shear, which
// bone matrices do not carry, is dropped).
Trs Decompose(const Affine& m);

// Every bone of one frame local to its parent (roots: to the model).
std::vector<Trs> LocalJointTransforms(const AnimatedModel& model, int frame);

// The frame whose bone poses place every weight of a vertex at the same
// point most closely (the earliest of equals): the bind pose of the export.
int ChooseBindFrame(const AnimatedModel& model);

}  // namespace corvask

#endif  // TOOLS_INSPECT_JOINT_TRANSFORMS_H_
