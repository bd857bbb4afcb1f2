// Skinning, level-of-detail triangles and bounds.
#include "formats/model_pose.h"

#include <algorithm>

namespace corvask {

using namespace common;

// Each row axes[k] scales the matching local coordinate, and the origin is added last; the sum for
// each component is rounded to a float once.
Vec3 BonePoint(const BonePose& bone, const Vec3& local) {
  Vec3 p;
  for (int i = 0; i < 3; ++i) {
    p[i] = static_cast<float>(local.x * bone.axes[0][i] + local.y * bone.axes[1][i] + local.z * bone.axes[2][i] +
                              bone.origin[i]);
  }
  return p;
}

// This is the same product as BonePoint without the origin, so a normal or direction turns with
// the bone but does not move with it.
Vec3 BoneDirection(const BonePose& bone, const Vec3& local) {
  Vec3 d;
  for (int i = 0; i < 3; ++i) {
    d[i] = static_cast<float>(local.x * bone.axes[0][i] + local.y * bone.axes[1][i] + local.z * bone.axes[2][i]);
  }
  return d;
}

std::vector<Vec3> SkinSurface(const std::vector<BonePose>& bones, const ModelSurface& surface) {
  std::vector<Vec3> positions(surface.vertices.size());
  for (size_t v = 0; v < surface.vertices.size(); ++v) {
    Vec3 sum;
    for (const FileWeight& w : surface.vertices[v].weights) {
      // Every weight's boneIndex must be a valid index into bones; nothing here checks it.
      Vec3 placed = BonePoint(bones[w.boneIndex], w.offset);
      // The sum is kept in a float Vec3, so it is rounded after each weight, not once at the end.
      for (int i = 0; i < 3; ++i) sum[i] = sum[i] + w.weight * placed[i];
    }
    positions[v] = sum;
  }
  return positions;
}

std::vector<std::array<int32_t, 3>> LodTriangles(const ModelSurface& surface, int32_t numVertices) {
  const std::vector<int32_t>& map = surface.collapseMap;
  int32_t total = static_cast<int32_t>(surface.vertices.size());
  // A count at or above the vertex count returns the triangles unchanged. So does a map whose size
  // differs from the vertex count, which includes an empty map.
  if (numVertices >= total || map.size() != surface.vertices.size()) return surface.triangles;
  std::vector<std::array<int32_t, 3>> kept;
  for (const std::array<int32_t, 3>& triangle : surface.triangles) {
    std::array<int32_t, 3> corners = triangle;
    // Example with map {0, 0, 1} and numVertices 2: triangle {0, 1, 2} becomes {0, 1, 1} because
    // corner 2 steps to 1. With numVertices 1, every corner walks down to 0.
    for (int32_t& c : corners) {
      // A map entry that does not go down (an identity map) ends the walk.
      while (c >= numVertices && map[c] < c && map[c] >= 0) c = map[c];
    }
    // A triangle with two equal corners has no area, so it is dropped; both examples above end
    // here.
    if (corners[0] == corners[1] || corners[1] == corners[2] || corners[0] == corners[2]) continue;
    kept.push_back(corners);
  }
  return kept;
}

int32_t LodVertexCount(const ModelSurface& surface, int percent) {
  int64_t n = static_cast<int64_t>(surface.vertices.size());
  // The +50 rounds halves up, and int64 keeps n * percent from overflowing. Example: 3 vertices at
  // 50 percent gives (150 + 50) / 100 = 2.
  return static_cast<int32_t>((n * percent + 50) / 100);
}

// The 1e30 and -1e30 starting values mean the first point sets both mins and maxs.
void Bounds::Add(const Vec3& p) {
  for (int i = 0; i < 3; ++i) {
    mins[i] = std::min(mins[i], p[i]);
    maxs[i] = std::max(maxs[i], p[i]);
  }
}

void Bounds::Add(const Bounds& other) {
  // Adding an empty box's corners would push maxs up to 1e30, so an empty box is skipped. Empty()
  // tests only x.
  if (other.Empty()) return;
  Add(other.mins);
  Add(other.maxs);
}

}  // namespace corvask
