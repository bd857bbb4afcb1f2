// What one cell of a picture shows, before any drawing: the model posed in a
// frame at a level of detail, as triangles with their surface, the bone
// origins and the tags. Both views of a cell are drawn from it.
#ifndef TOOLS_INSPECT_PICTURE_SCENE_H_
#define TOOLS_INSPECT_PICTURE_SCENE_H_

#include <array>
#include <string>
#include <vector>

#include "common/vec_math.h"
#include "formats/animated_model.h"
#include "formats/model_pose.h"

namespace corvask {

struct SceneTriangle {
  std::array<common::Vec3, 3> corners;
  int surface = 0;  // index into the model's surfaces
};

struct SceneTag {
  common::Vec3 origin;
  std::array<common::Vec3, 3> axes;  // unit axes x, y, z in model space
};

struct CellScene {
  std::vector<SceneTriangle> triangles;
  std::vector<common::Vec3> boneOrigins;  // one per bone
  std::vector<std::array<int, 2>> boneLinks;  // parent, child
  std::vector<SceneTag> tags;
  Bounds bounds;  // of the triangles, or of the bones when there are none
  int triangleCount = 0;
};

// The level of detail of a cell: a percentage of each surface's vertices,
// or each surface's minimum resolution.
struct LodChoice {
  int percent = 100;
  bool minimum = false;
};

// Poses the model in the frame (0 .. frames - 1) at the level of detail.
CellScene BuildCellScene(const AnimatedModel& model, int frame, const LodChoice& lod);

}  // namespace corvask

#endif  // TOOLS_INSPECT_PICTURE_SCENE_H_
