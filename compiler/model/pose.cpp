/*
 * Poses a skeletal model at one frame and skins its vertices. GetFrameBones fills a FramePose with
 * each bone's axes and origin, and SkinnedPosition then blends a vertex's per-bone offsets into
 * one position. It does this for every model vertex, or for a surface's copies, which reach their
 * model vertex through sourceIndex. ComputeVertexNormals skins the last frame, sums triangle
 * normals per model vertex and stores them on the surface copies in their first bone's frame.
 */
#include "compiler/model/pose.h"

#include <cassert>

#include "compiler/console.h"

namespace corvask {

using namespace common;

void GetFrameBones(const SkeletalModel& model, int frame, FramePose& pose) {
  if (frame < 0 || frame >= model.numFrames) Fatal("Frame %d out of range\n", frame);
  const std::vector<BoneTransform>& transforms = model.frames[frame].boneTransforms;
  pose.orientations.resize(model.numBones);
  pose.origins.resize(model.numBones);
  for (int b = 0; b < model.numBones; ++b) {
    pose.orientations[b] = transforms[b].Axes();
    pose.origins[b] = transforms[b].origin;
  }
}

// Fills only the listed bones, while the others keep what the pose already held; the arrays only
// ever grow to numBones. The indices in bones are not range-checked here.
void GetFrameBones(const SkeletalModel& model, int frame, const std::vector<int32_t>& bones, FramePose& pose) {
  if (frame < 0 || frame >= model.numFrames) Fatal("Frame %d out of range\n", frame);
  const std::vector<BoneTransform>& transforms = model.frames[frame].boneTransforms;
  if (pose.orientations.size() < static_cast<size_t>(model.numBones)) {
    pose.orientations.resize(model.numBones);
    pose.origins.resize(model.numBones);
  }
  for (int32_t b : bones) {
    pose.orientations[b] = transforms[b].Axes();
    pose.origins[b] = transforms[b].origin;
  }
}

Vec3 SkinnedPosition(const SkinVertex& vertex, const FramePose& pose) {
  // MultiplyVectorTransposed written out per component, in the same order of
  // operations, so that the hot loop stays plain arithmetic.
  float x = 0.0f, y = 0.0f, z = 0.0f;
  // Each weight turns its offset by the transposed axes, adds the bone origin and adds the result
  // scaled by its weight: identity axes, origin (1,0,0), offset (0,2,0) and weight 0.5 add
  // (0.5,1,0). A vertex with no weights lands at (0,0,0).
  for (int w = 0; w < vertex.numWeights; ++w) {
    const BoneWeight& weight = vertex.weights[w];
    const Mat3& m = pose.orientations[weight.boneIndex];
    const Vec3& origin = pose.origins[weight.boneIndex];
    const Vec3& o = weight.offset;
    float px = o.x * m.row[0].x + o.y * m.row[1].x + o.z * m.row[2].x + origin.x;
    float py = o.x * m.row[0].y + o.y * m.row[1].y + o.z * m.row[2].y + origin.y;
    float pz = o.x * m.row[0].z + o.y * m.row[1].z + o.z * m.row[2].z + origin.z;
    x += px * weight.weight;
    y += py * weight.weight;
    z += pz * weight.weight;
  }
  return {x, y, z};
}

void SkinVertices(const SkeletalModel& model, FramePose& pose) {
  pose.positions.resize(model.numVertices);
  for (int i = 0; i < model.numVertices; ++i) {
    pose.positions[i] = SkinnedPosition(model.vertices[i], pose);
  }
}

void SkinSurfaceVertices(const SkeletalModel& model, const Surface& surface, const FramePose& pose,
                         std::vector<Vec3>& positions) {
  // Both vertex lists hold large records, so each step reads two cache lines
  // far from the last ones: the surface record's source index is asked for
  // kIndexAhead vertices ahead and the model record's weights kAhead ahead,
  // which lets the waits overlap.
  constexpr size_t kAhead = 16, kIndexAhead = 32;
  const size_t n = surface.vertices.size();
  const SkinVertex* copies = surface.vertices.data();
  const SkinVertex* sources = model.vertices.data();
  positions.resize(n);
  for (size_t k = 0; k < n; ++k) {
    if (k + kIndexAhead < n) __builtin_prefetch(&copies[k + kIndexAhead].sourceIndex);
    if (k + kAhead < n) {
      const char* ahead = reinterpret_cast<const char*>(&sources[copies[k + kAhead].sourceIndex]);
      __builtin_prefetch(ahead);
      __builtin_prefetch(ahead + sizeof(int32_t) + sizeof(BoneWeight) - 1);  // the end of the first weight
    }
    // positions[k] belongs to surface copy k, whose model vertex must be below numVertices.
    const int32_t source = copies[k].sourceIndex;
    assert(source >= 0 && source < model.numVertices);
    positions[k] = SkinnedPosition(sources[source], pose);
  }
}

void ComputeFramePositions(const SkeletalModel& model, int frame, FramePose& pose) {
  GetFrameBones(model, frame, pose);
  SkinVertices(model, pose);
}

Vec3 TriangleNormal(const Vec3& p0, const Vec3& p1, const Vec3& p2) {
  Vec3 e1 = Subtract(p1, p0);
  Vec3 e2 = Subtract(p2, p0);
  Normalize(e1);
  Normalize(e2);
  return Cross(e2, e1);
}

void ComputeVertexNormals(SkeletalModel& model) {
  FramePose pose;
  // Normals come from the last frame's positions; a model with no frames asks for frame -1 and
  // reaches Fatal.
  ComputeFramePositions(model, model.numFrames - 1, pose);

  std::vector<Vec3> sums(model.numVertices);
  for (const Surface& surface : model.surfaces) {
    for (const auto& triangle : surface.triangles) {
      int m0 = surface.vertices[triangle[0]].sourceIndex;
      int m1 = surface.vertices[triangle[1]].sourceIndex;
      int m2 = surface.vertices[triangle[2]].sourceIndex;
      // Both edges are made unit length before the cross product, so each triangle adds a vector
      // as long as the sine of its angle at the first corner rather than one scaled by its area.
      // The sums are kept per model vertex, so copies in different surfaces share one normal.
      Vec3 n = TriangleNormal(pose.positions[m0], pose.positions[m1], pose.positions[m2]);
      sums[m0] = Add(sums[m0], n);
      sums[m1] = Add(sums[m1], n);
      sums[m2] = Add(sums[m2], n);
    }
  }
  for (Surface& surface : model.surfaces) {
    for (SkinVertex& vertex : surface.vertices) {
      // A model vertex shared by several copies is normalized again for each copy; a unit vector
      // keeps about its length, so the repeats change little.
      Normalize(sums[vertex.sourceIndex]);
      vertex.normal = sums[vertex.sourceIndex];
    }
  }
  for (Surface& surface : model.surfaces) {
    for (SkinVertex& vertex : surface.vertices) {
      // Only the first weight's bone is used, so every surface vertex needs at least one weight.
      // For orthonormal axes, this untransposed product undoes the transposed one that
      // SkinnedPosition applies.
      int bone = vertex.weights[0].boneIndex;
      vertex.normal = MultiplyVector(pose.orientations[bone], vertex.normal);
    }
  }
}

}  // namespace corvask
