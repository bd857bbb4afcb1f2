#include "compiler/stages/frame_bounds.h"

#include <cstdint>
#include <vector>

#include "compiler/console.h"
#include "compiler/model/pose.h"
#include "compiler/settings.h"

namespace {

bool CountsForBounds(const SkeletalModel& model, const Surface& surface) {
  if (StartsWithNoCase(surface.name, "tag_")) return false;
  if (model.isBodyModel && StartsWithNoCase(surface.name, "h_")) return false;
  return CompareNoCase(surface.name, gSettings.originName.Text()) != 0;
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

}  // namespace

void ComputeFrameBounds(SkeletalModel& model) {
  // The model vertices behind the counted corners, each once, in the order
  // the corners first name them. Bounds only move on a strictly smaller or
  // greater value, so visiting repeats again would change nothing.
  std::vector<int> counted;
  std::vector<uint8_t> seen(model.numVertices, 0);
  for (const Surface& surface : model.surfaces) {
    if (!CountsForBounds(model, surface)) continue;
    for (const auto& triangle : surface.triangles) {
      for (int k = 0; k < 3; ++k) {
        int source = surface.vertices[triangle[k]].sourceIndex;
        if (seen[source]) continue;
        seen[source] = 1;
        counted.push_back(source);
      }
    }
  }

  FramePose pose;
  for (int f = 0; f < model.numFrames; ++f) {
    Frame& frame = model.frames[f];
    GetFrameBones(model, f, pose);
    ClearBounds(frame.boundsMin, frame.boundsMax);
    for (int source : counted) {
      AddPointToBounds(SkinnedPosition(model.vertices[source], pose), frame.boundsMin,
                       frame.boundsMax);
    }
    frame.radius = BoxRadius(frame.boundsMin, frame.boundsMax);
  }
}
