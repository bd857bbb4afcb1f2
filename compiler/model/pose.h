// Pose evaluation: the skinned vertex positions of one frame, and the
// bone-space normals of the surface vertices.
#ifndef COMPILER_MODEL_POSE_H_
#define COMPILER_MODEL_POSE_H_

#include <vector>

#include "common/vec_math.h"
#include "compiler/model/skeletal_model.h"

namespace corvask {

// Working storage of one evaluation. Callers that walk many frames keep one
// FramePose, so that evaluating a frame allocates nothing after the first.
struct FramePose {
  std::vector<common::Mat3> orientations;  // per bone: its axes as rows
  std::vector<common::Vec3> origins;       // per bone
  std::vector<common::Vec3> positions;     // per model vertex, in list order
};

// Bone orientations and origins of a frame. A frame outside
// 0 .. numFrames - 1 is fatal: "Frame %d out of range\n".
void GetFrameBones(const SkeletalModel& model, int frame, FramePose& pose);
// The same for the listed bones only (each below numBones); the entries of
// other bones are left as they are.
void GetFrameBones(const SkeletalModel& model, int frame, const std::vector<int32_t>& bones, FramePose& pose);

// The position of one model vertex: the sum over its weights, in stored
// order, of weight * (offset in the bone's axes + bone origin), kept in
// 32-bit floats. Weights are used as stored; no weights give (0, 0, 0).
common::Vec3 SkinnedPosition(const SkinVertex& vertex, const FramePose& pose);

// Places every model vertex into pose.positions with SkinnedPosition.
void SkinVertices(const SkeletalModel& model, FramePose& pose);

// Places the position of every vertex of the surface, in its order, into
// positions: SkinnedPosition of its model vertex (by sourceIndex, which must
// be below numVertices). Skins only what the surface uses; a model vertex
// with several copies in the surface is skinned for each, to the same value.
void SkinSurfaceVertices(const SkeletalModel& model, const Surface& surface, const FramePose& pose,
                         std::vector<common::Vec3>& positions);

// GetFrameBones followed by SkinVertices: pose.positions[i] is the skinned
// position of model vertex i in the frame.
void ComputeFramePositions(const SkeletalModel& model, int frame, FramePose& pose);

// The unnormalised normal Cross(e2, e1) of the corner at p0, with both edges
// normalised first (a zero edge stays zero).
common::Vec3 TriangleNormal(const common::Vec3& p0, const common::Vec3& p1, const common::Vec3& p2);

// Recomputes every surface vertex's normal from the model's last frame,
// smoothed over all surfaces by source vertex, and stores it in the axes of
// the bone of the vertex's first weight.
void ComputeVertexNormals(SkeletalModel& model);

}  // namespace corvask

#endif  // COMPILER_MODEL_POSE_H_
