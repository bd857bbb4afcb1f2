// Geometry of an animated model in one frame: skinned vertex positions, the
// triangles left at a level of detail, and bounds.
#ifndef FORMATS_MODEL_POSE_H_
#define FORMATS_MODEL_POSE_H_

#include <array>
#include <cstdint>
#include <vector>

#include "common/vec_math.h"
#include "formats/animated_model.h"

namespace corvask {

// Model-space position of every vertex of the surface in the frame: the sum
// over the vertex's weights of weight * (axes * offset + origin), held in
// 32-bit floats and rounded after each weight, as the compiler skins.
std::vector<common::Vec3> SkinSurface(const std::vector<BonePose>& bones, const ModelSurface& surface);

// A point or direction given in a bone's space, in model space.
common::Vec3 BonePoint(const BonePose& bone, const common::Vec3& local);
common::Vec3 BoneDirection(const BonePose& bone, const common::Vec3& local);

// The triangles drawn with the first numVertices vertices: every corner
// follows the collapse map down below numVertices, and a triangle two of
// whose corners meet is dropped. An identity or missing map, or a count at
// or above the surface's, gives the triangles unchanged.
std::vector<std::array<int32_t, 3>> LodTriangles(const ModelSurface& surface, int32_t numVertices);

// The vertex count of a level given as a percentage of the surface's
// vertices, rounded to the nearest count.
int32_t LodVertexCount(const ModelSurface& surface, int percent);

struct Bounds {
  common::Vec3 mins{1e30f, 1e30f, 1e30f};
  common::Vec3 maxs{-1e30f, -1e30f, -1e30f};
  bool Empty() const { return mins.x > maxs.x; }
  void Add(const common::Vec3& p);
  void Add(const Bounds& other);
};

}  // namespace corvask

#endif  // FORMATS_MODEL_POSE_H_
