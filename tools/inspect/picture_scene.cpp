// Posing a model for one cell of a picture.
#include "tools/inspect/picture_scene.h"

#include <cassert>

namespace corvask {

using namespace common;

// The scene is built in three passes over the frame's bone poses: skinned triangles surface by
// surface, then one origin per bone, then tags. The bounds grow only from triangle corners.
CellScene BuildCellScene(const AnimatedModel& model, int frame, const LodChoice& lod) {
  assert(frame >= 0 && frame < static_cast<int>(model.frames.size()));
  const std::vector<BonePose>& bones = model.frames[frame];
  CellScene scene;
  for (size_t s = 0; s < model.surfaces.size(); ++s) {
    const ModelSurface& surface = model.surfaces[s];
    std::vector<Vec3> positions = SkinSurface(bones, surface);
    // With lod.minimum the surface's stored minLodVertices is used as is; otherwise LodVertexCount
    // turns the percentage into a vertex count. LodTriangles then gives the triangles kept at that
    // count.
    int32_t count = lod.minimum ? surface.minLodVertices : LodVertexCount(surface, lod.percent);
    for (const std::array<int32_t, 3>& t : LodTriangles(surface, count)) {
      // Corners are looked up in the skinned positions by the triangle's vertex indices. Keeping
      // the surface index s lets DrawTriangles pick the colour from ViewStyle.surfaceColours.
      SceneTriangle triangle{{positions[t[0]], positions[t[1]], positions[t[2]]}, static_cast<int>(s)};
      for (const Vec3& p : triangle.corners) scene.bounds.Add(p);
      scene.triangles.push_back(triangle);
    }
  }
  scene.triangleCount = static_cast<int>(scene.triangles.size());
  Bounds boneBounds;
  for (size_t b = 0; b < bones.size(); ++b) {
    // A bone's origin is where its pose takes the zero point.
    Vec3 origin = BonePoint(bones[b], Vec3{});
    scene.boneOrigins.push_back(origin);
    boneBounds.Add(origin);
    int32_t parent = model.bones[b].parentIndex;
    // Bones with a negative parent index get no link. Each link holds parent then child as indices
    // into boneOrigins, which DrawBones projects.
    if (parent >= 0) scene.boneLinks.push_back({parent, static_cast<int>(b)});
  }
  for (const ModelTag& tag : model.tags) {
    // tag.boneIndex indexes this frame's poses directly, so it must be below the number of poses
    // in the frame.
    const BonePose& bone = bones[tag.boneIndex];
    // The tag's three axes are the bone's images of the unit x, y and z directions.
    scene.tags.push_back({BonePoint(bone, Vec3{}),
                          {BoneDirection(bone, Vec3{1, 0, 0}), BoneDirection(bone, Vec3{0, 1, 0}),
                           BoneDirection(bone, Vec3{0, 0, 1})}});
  }
  // When no surface gives a triangle, the bone origins become the bounds, so DrawView still
  // centres on the skeleton. When there are no bones either, the bounds stay empty.
  if (scene.bounds.Empty()) scene.bounds = boneBounds;
  return scene;
}

}  // namespace corvask
