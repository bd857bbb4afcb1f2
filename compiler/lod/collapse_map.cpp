// The collapse map stage: runs the collapse order on every surface and
// applies it to the surface's vertices, triangles and collapse map.
#include "compiler/lod/collapse_map.h"

#include <utility>

#include "compiler/console.h"
#include "compiler/model/pose.h"

namespace {

void ApplyCollapseOrder(Surface& surface, const CollapseResult& order) {
  std::vector<SkinVertex> moved(surface.vertices.size());
  for (size_t i = 0; i < surface.vertices.size(); ++i) {
    moved[order.permutation[i]] = surface.vertices[i];
  }
  surface.vertices = std::move(moved);
  for (std::array<int32_t, 3>& triangle : surface.triangles) {
    for (int32_t& corner : triangle) corner = order.permutation[corner];
  }
  surface.collapseMap = order.collapseMap;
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
