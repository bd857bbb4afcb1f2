// The collapse map stage: runs the collapse order on every surface and
// applies it to the surface's vertices, triangles and collapse map.
#include "compiler/lod/collapse_map.h"

#include <cassert>
#include <utility>

#include "compiler/console.h"
#include "compiler/model/pose.h"

namespace corvask {

using namespace common;

namespace {

// Moves every vertex to its place in the collapse order where it stands,
// one cycle of the permutation at a time: each vertex is copied once, and
// no second vertex list is made.
void ApplyCollapseOrder(Surface& surface, CollapseResult& order) {
  const std::vector<int32_t>& permutation = order.permutation;
  const size_t n = surface.vertices.size();
  std::vector<int32_t> source(n, -1);  // per new place: the old place of its vertex
  assert(permutation.size() == n);
  for (size_t i = 0; i < n; ++i) {
    // A permutation: every new place in range and taken once.
    assert(permutation[i] >= 0 && static_cast<size_t>(permutation[i]) < n && source[permutation[i]] == -1);
    source[permutation[i]] = static_cast<int32_t>(i);
  }
  SkinVertex* vertices = surface.vertices.data();
  for (size_t start = 0; start < n; ++start) {
    if (source[start] < 0 || source[start] == static_cast<int32_t>(start)) continue;
    const SkinVertex first = vertices[start];
    size_t place = start;
    for (;;) {
      const int32_t from = source[place];
      source[place] = -1;
      if (static_cast<size_t>(from) == start) {
        vertices[place] = first;
        break;
      }
      vertices[place] = vertices[from];
      place = static_cast<size_t>(from);
    }
  }
  for (std::array<int32_t, 3>& triangle : surface.triangles) {
    for (int32_t& corner : triangle) corner = permutation[corner];
  }
  surface.collapseMap = std::move(order.collapseMap);
  surface.minLodVertices = order.minResolution;
}

}  // namespace

void BuildCollapseMaps(SkeletalModel& model, int frame, bool report) {
  FramePose pose;
  ComputeFramePositions(model, frame, pose);
  std::vector<Vec3> positions;
  for (Surface& surface : model.surfaces) {
    positions.resize(surface.vertices.size());
    for (size_t k = 0; k < surface.vertices.size(); ++k) {
      positions[k] = pose.positions[surface.vertices[k].sourceIndex];
    }
    CollapseResult order = ComputeCollapseOrder(positions, surface.triangles);
    if (report) {
      Verbose("%s: collapse map, %d verts, %d min res\n", surface.name, surface.numVertices,
              order.minResolution);
    }
    ApplyCollapseOrder(surface, order);
  }
}

}  // namespace corvask
