// The level-of-detail collapse order of one mesh: which vertex edge collapse
// removes at each step, onto which vertex, and how few vertices the mesh can
// keep before only border or folding collapses are left.
#ifndef COMPILER_LOD_COLLAPSE_ORDER_H_
#define COMPILER_LOD_COLLAPSE_ORDER_H_

#include <array>
#include <cstdint>
#include <vector>

#include "common/vec_math.h"

namespace corvask {

struct CollapseResult {
  // Old vertex index -> new index. The vertex removed first gets the last
  // index, the survivor index 0.
  std::vector<int32_t> permutation;
  // New index -> the lower new index it merges into (collapseMap[0] = 0).
  std::vector<int32_t> collapseMap;
  // Vertex count at which only border or folding collapses were left; 0 when
  // that never happened.
  int32_t minResolution = 0;
};

// Removes the vertices one by one, always the cheapest collapse first, and
// records the order. Triangles with a repeated corner take no part (they
// have no area and no edge of their own). A corner outside the vertex range
// is fatal. Runs in about n log n for meshes of bounded vertex degree.
CollapseResult ComputeCollapseOrder(const std::vector<common::Vec3>& positions,
                                    const std::vector<std::array<int32_t, 3>>& triangles);

}  // namespace corvask

#endif  // COMPILER_LOD_COLLAPSE_ORDER_H_
