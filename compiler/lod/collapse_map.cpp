// The collapse map stage: runs the collapse order on every surface and
// applies it to the surface's vertices, triangles and collapse map.
#include "compiler/lod/collapse_map.h"

#include <cassert>
#include <cstdint>
#include <utility>

#include "compiler/console.h"
#include "compiler/model/pose.h"

namespace corvask {

using namespace common;

namespace {

// Copies the fields of a vertex record that hold its value: the weights in
// use, the normal, the source index and the texture coordinates. The weight
// slots past numWeights hold nothing and are left as they were; on a large
// surface they are most of the record's bytes.
inline void MoveVertex(SkinVertex& to, const SkinVertex& from) {
  assert(from.numWeights >= 0 && from.numWeights <= MAX_WEIGHTS);
  to.numWeights = from.numWeights;
  for (int32_t w = 0; w < from.numWeights; ++w) to.weights[w] = from.weights[w];
  to.normal = from.normal;
  to.sourceIndex = from.sourceIndex;
  to.texCoord[0] = from.texCoord[0];
  to.texCoord[1] = from.texCoord[1];
}

// Asks for the cache lines of a vertex record that MoveVertex reads first:
// the one with the weight count and the first weight, and the one with the
// normal.
inline void PrefetchVertex(const SkinVertex* vertex) {
  __builtin_prefetch(&vertex->numWeights);
  __builtin_prefetch(&vertex->normal);
}

// Moves every vertex to its place in the collapse order where it stands,
// one cycle of the permutation at a time: each vertex is copied once, and
// no second vertex list is made. The places are listed first, cycle by
// cycle in moving order, so that the moves can ask for the vertices some
// steps ahead: on a large surface they lie all over memory, and waiting for
// each one in turn costs more than moving it.
void ApplyCollapseOrder(Surface& surface, CollapseResult& order) {
  constexpr size_t kAhead = 8;  // moves between asking for a vertex and moving it
  const std::vector<int32_t>& permutation = order.permutation;
  const size_t n = surface.vertices.size();
  std::vector<int32_t> source(n, -1);  // per new place: the old place of its vertex
  assert(permutation.size() == n);
  for (size_t i = 0; i < n; ++i) {
    // A permutation: every new place in range and taken once.
    assert(permutation[i] >= 0 && static_cast<size_t>(permutation[i]) < n && source[permutation[i]] == -1);
    source[permutation[i]] = static_cast<int32_t>(i);
  }
  // Per cycle of two places or more: its first place, then the place each
  // move takes its vertex from, then -1; kAhead times -1 at the end. A cycle
  // has two places at least, so the list holds at most n + n / 2 + kAhead.
  std::vector<int32_t> walk;
  walk.reserve(n + n / 2 + kAhead);
  for (size_t start = 0; start < n; ++start) {
    if (source[start] < 0 || source[start] == static_cast<int32_t>(start)) continue;
    walk.push_back(static_cast<int32_t>(start));
    for (size_t place = start;;) {
      const int32_t from = source[place];
      source[place] = -1;
      if (static_cast<size_t>(from) == start) break;
      walk.push_back(from);
      place = static_cast<size_t>(from);
    }
    walk.push_back(-1);
  }
  const size_t moves = walk.size();
  walk.resize(moves + kAhead, -1);
  SkinVertex* vertices = surface.vertices.data();
  for (size_t i = 0; i < moves; ++i) {
    const int32_t start = walk[i];
    SkinVertex first;
    MoveVertex(first, vertices[start]);
    int32_t place = start;
    for (++i; walk[i] >= 0; ++i) {
      if (walk[i + kAhead] >= 0) PrefetchVertex(&vertices[walk[i + kAhead]]);
      MoveVertex(vertices[place], vertices[walk[i]]);
      place = walk[i];
    }
    MoveVertex(vertices[place], first);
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
  GetFrameBones(model, frame, pose);
  std::vector<Vec3> positions;
  for (Surface& surface : model.surfaces) {
    SkinSurfaceVertices(model, surface, pose, positions);
    CollapseResult order = ComputeCollapseOrder(positions, surface.triangles);
    if (report) {
      Verbose("%s: collapse map, %d verts, %d min res\n", surface.name, surface.numVertices,
              order.minResolution);
    }
    ApplyCollapseOrder(surface, order);
  }
}

}  // namespace corvask
