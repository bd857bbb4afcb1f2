// Built twice, with the namespace renamed to that of one build of the
// collapse order (PAIR_SIDE a or b): hands the order's result back in plain
// vectors, so that the driver needs neither build's types.
#include <cstdarg>
#include <cstdlib>

#include "compiler/lod/collapse_order.h"

#define PAIR_JOIN2(a, b) a##b
#define PAIR_JOIN(a, b) PAIR_JOIN2(a, b)

namespace corvask {
// The order's only call outside itself: a fatal message, which the timed
// meshes never reach.
[[noreturn]] void Fatal(const char*, ...) { std::abort(); }
}  // namespace corvask

void PAIR_JOIN(RunOrder_, PAIR_SIDE)(const std::vector<common::Vec3>& positions,
                                     const std::vector<std::array<int32_t, 3>>& triangles,
                                     std::vector<int32_t>& permutation, std::vector<int32_t>& collapseMap,
                                     int32_t& minResolution) {
  corvask::CollapseResult result = corvask::ComputeCollapseOrder(positions, triangles);
  permutation = std::move(result.permutation);
  collapseMap = std::move(result.collapseMap);
  minResolution = result.minResolution;
}
