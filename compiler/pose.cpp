/*
 * Evaluates poses. Bone axes and origins are copied from a frame's transforms, then each model
 * vertex is blended from its weights. ComputeVertexNormals builds on this to give surface vertices
 * smoothed normals expressed in a bone's axes. GetFrameBones must run before SkinVertices, which
 * indexes the pose's bone arrays by each weight's bone.
 */
#include "compiler/pose.h"

#include "compiler/console.h"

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

void SkinVertices(const SkeletalModel& model, FramePose& pose) {
  pose.positions.resize(model.numVertices);
  for (int i = 0; i < model.numVertices; ++i) {
    const SkinVertex& vertex = model.vertices[i];
    Vec3 sum;
    for (int w = 0; w < vertex.numWeights; ++w) {
      const BoneWeight& weight = vertex.weights[w];
      Vec3 placed = Add(MultiplyVectorTransposed(pose.orientations[weight.boneIndex], weight.offset),
                        pose.origins[weight.boneIndex]);
      sum = Add(sum, Scale(placed, weight.weight));
    }
    pose.positions[i] = sum;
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
  // Normals come from the last frame. A model with no frames asks for frame -1, which
  // GetFrameBones rejects.
  ComputeFramePositions(model, model.numFrames - 1, pose);

  // Sums are indexed by model vertex, so copies of one vertex in different surfaces share one
  // normal.
  std::vector<Vec3> sums(model.numVertices);
  for (const Surface& surface : model.surfaces) {
    for (const auto& triangle : surface.triangles) {
      int m0 = surface.vertices[triangle[0]].sourceIndex;
      int m1 = surface.vertices[triangle[1]].sourceIndex;
      int m2 = surface.vertices[triangle[2]].sourceIndex;
      // The edges are unit length, so each triangle contributes with the sine of its corner angle
      // rather than its area.
      Vec3 n = TriangleNormal(pose.positions[m0], pose.positions[m1], pose.positions[m2]);
      sums[m0] = Add(sums[m0], n);
      sums[m1] = Add(sums[m1], n);
      sums[m2] = Add(sums[m2], n);
    }
  }
  for (Surface& surface : model.surfaces) {
    for (SkinVertex& vertex : surface.vertices) {
      // A model vertex with several surface copies is normalised once per copy. Later passes act
      // on a sum that is already unit length.
      Normalize(sums[vertex.sourceIndex]);
      vertex.normal = sums[vertex.sourceIndex];
    }
  }
  for (Surface& surface : model.surfaces) {
    for (SkinVertex& vertex : surface.vertices) {
      // Only the first weight's bone is used. Multiplying by the axes as rows turns the frame
      // normal into that bone's axes, the opposite of the transposed product that placed the
      // offsets.
      int bone = vertex.weights[0].boneIndex;
      vertex.normal = MultiplyVector(pose.orientations[bone], vertex.normal);
    }
  }
}
