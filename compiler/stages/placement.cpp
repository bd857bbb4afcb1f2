/*
 * Three in-place rewrites of a SkeletalModel that change bone transforms and weight offsets only,
 * never surfaces, triangles or bounds.
 */
#include "compiler/stages/placement.h"

#include <utility>

namespace corvask {

using namespace common;

namespace {

// This is a +90 degree turn about z: (1, 0, 0) becomes (0, 1, 0), (0, 1, 0) becomes (-1, 0, 0),
// and z is kept.
Vec3 QuarterTurn(const Vec3& v) { return {-v.y, v.x, v.z}; }

}  // namespace

void TurnModel(SkeletalModel& model) {
  for (Frame& frame : model.frames) {
    for (BoneTransform& t : frame.boneTransforms) {
      t.origin = QuarterTurn(t.origin);
      t.axisX = QuarterTurn(t.axisX);
      t.axisY = QuarterTurn(t.axisY);
      t.axisZ = QuarterTurn(t.axisZ);
    }
  }
}

void ScaleModel(SkeletalModel& model, float factor) {
  if (factor == 1.0f) return;
  for (SkinVertex& vertex : model.vertices) {
    for (int w = 0; w < vertex.numWeights; ++w) {
      vertex.weights[w].offset = Scale(vertex.weights[w].offset, factor);
    }
  }
  for (Frame& frame : model.frames) {
    for (BoneTransform& t : frame.boneTransforms) t.origin = Scale(t.origin, factor);
  }
}

void ReverseFrames(SkeletalModel& model) {
  int n = model.numFrames;
  // For n = 5 this swaps frames 0 and 4, then 1 and 3. Only boneTransforms move, so every other
  // field of a frame keeps its index.
  for (int i = 0; i < n / 2; ++i) {
    std::swap(model.frames[i].boneTransforms, model.frames[n - 1 - i].boneTransforms);
  }
}

}  // namespace corvask
