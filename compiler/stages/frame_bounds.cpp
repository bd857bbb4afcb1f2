#include "compiler/stages/frame_bounds.h"

#include <cstdint>
#include <vector>

#include "compiler/console.h"
#include "compiler/model/skin_batches.h"

namespace corvask {

using namespace common;

namespace {

bool CountsForBounds(const SkeletalModel& model, const Surface& surface, const char* originName) {
  if (StartsWithNoCase(surface.name, "tag_")) return false;
  if (model.isBodyModel && StartsWithNoCase(surface.name, "h_")) return false;
  return CompareNoCase(surface.name, originName) != 0;
}

// The greatest distance from (0, 0, 0) of the box's eight corners.
float BoxRadius(const Vec3& mins, const Vec3& maxs) {
  float radius = 0.0f;
  for (int i = 0; i < 8; ++i) {
    Vec3 corner = {(i & 1) ? maxs.x : mins.x, (i & 2) ? maxs.y : mins.y, (i & 4) ? maxs.z : mins.z};
    float length = VectorLength(corner);
    if (length > radius) radius = length;
  }
  return radius;
}

constexpr int kLanes = SkinBatches::kLanes;

// A box per lane, grown like AddPointToBounds: a bound moves only on a
// strictly smaller or greater value, so NaN never enters.
struct LaneBounds {
  float lo[3][kLanes], hi[3][kLanes];

  LaneBounds(const Vec3& mins, const Vec3& maxs) {
    for (int i = 0; i < 3; ++i) {
      for (int q = 0; q < kLanes; ++q) {
        lo[i][q] = mins[i];
        hi[i][q] = maxs[i];
      }
    }
  }

  void Add(const float* x, const float* y, const float* z) {
    Grow(lo[0], hi[0], x);
    Grow(lo[1], hi[1], y);
    Grow(lo[2], hi[2], z);
  }

  static void Grow(float* low, float* high, const float* p) {
    for (int q = 0; q < kLanes; ++q) low[q] = p[q] < low[q] ? p[q] : low[q];
    for (int q = 0; q < kLanes; ++q) high[q] = p[q] > high[q] ? p[q] : high[q];
  }

  // The lanes' boxes joined into mins and maxs.
  void Reduce(Vec3& mins, Vec3& maxs) const {
    for (int i = 0; i < 3; ++i) {
      for (int q = 0; q < kLanes; ++q) {
        if (lo[i][q] < mins[i]) mins[i] = lo[i][q];
        if (hi[i][q] > maxs[i]) maxs[i] = hi[i][q];
      }
    }
  }
};

}  // namespace

void ComputeFrameBounds(SkeletalModel& model, const char* originName) {
  // The model vertices behind the counted corners, each once. Positions are
  // never -0 (a skinned sum starts from +0) and NaN never moves a bound, so
  // the box does not depend on the order in which the vertices are visited:
  // they are skinned in batches of equal bones, many at once.
  std::vector<int32_t> counted;
  std::vector<uint8_t> seen(model.numVertices, 0);
  for (const Surface& surface : model.surfaces) {
    if (!CountsForBounds(model, surface, originName)) continue;
    for (const auto& triangle : surface.triangles) {
      for (int k = 0; k < 3; ++k) {
        int source = surface.vertices[triangle[k]].sourceIndex;
        if (seen[source]) continue;
        seen[source] = 1;
        counted.push_back(source);
      }
    }
  }

  const SkinBatches batches = MakeSkinBatches(model, counted);
  const size_t lanes = static_cast<size_t>(batches.numBlocks) * kLanes;
  std::vector<float> positions(3 * lanes);
  float* x = positions.data();
  float* y = x + lanes;
  float* z = y + lanes;
  for (int f = 0; f < model.numFrames; ++f) {
    Frame& frame = model.frames[f];
    SkinBatchPositions(batches, frame.boneTransforms, x, y, z);
    ClearBounds(frame.boundsMin, frame.boundsMax);
    LaneBounds bounds(frame.boundsMin, frame.boundsMax);
    for (size_t at = 0; at < lanes; at += kLanes) bounds.Add(x + at, y + at, z + at);
    bounds.Reduce(frame.boundsMin, frame.boundsMax);
    frame.radius = BoxRadius(frame.boundsMin, frame.boundsMax);
  }
}

}  // namespace corvask
