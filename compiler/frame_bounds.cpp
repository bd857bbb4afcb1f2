/*
 * Fills each frame's bounding box and radius from the posed positions of the triangle corners of
 * the surfaces that count. It skips tag_ surfaces, h_ surfaces of a body model, and the surface
 * named as the origin. The pose is computed again for every frame and indexed through each
 * vertex's sourceIndex.
 */
#include "compiler/frame_bounds.h"

#include "compiler/console.h"
#include "compiler/pose.h"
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
    // Each bit of i picks min or max on one axis, so i = 5 takes maxs.x, mins.y and maxs.z.
    Vec3 corner = {(i & 1) ? maxs.x : mins.x, (i & 2) ? maxs.y : mins.y, (i & 4) ? maxs.z : mins.z};
    float length = VectorLength(corner);
    if (length > radius) radius = length;
  }
  return radius;
}

}  // namespace

void ComputeFrameBounds(SkeletalModel& model) {
  FramePose pose;
  for (int f = 0; f < model.numFrames; ++f) {
    Frame& frame = model.frames[f];
    ComputeFramePositions(model, f, pose);
    ClearBounds(frame.boundsMin, frame.boundsMax);
    for (const Surface& surface : model.surfaces) {
      if (!CountsForBounds(model, surface)) continue;
      for (const auto& triangle : surface.triangles) {
        for (int k = 0; k < 3; ++k) {
          const Vec3& p = pose.positions[surface.vertices[triangle[k]].sourceIndex];
          AddPointToBounds(p, frame.boundsMin, frame.boundsMax);
        }
      }
    }
    frame.radius = BoxRadius(frame.boundsMin, frame.boundsMax);
  }
}
