// One view of a compiled model file, the same for MDS, MD4 and base frame:
// the bones with their pose in every frame, the drawable surfaces and the
// tags. Pictures, the glTF export and the tests all work from it, so each
// format's way of storing the skeleton is decoded in one place.
#ifndef FORMATS_ANIMATED_MODEL_H_
#define FORMATS_ANIMATED_MODEL_H_

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "common/vec_math.h"
#include "formats/model_files.h"

namespace corvask {

// A bone's pose in model space: origin and axes in double precision, so the
// decoding adds no rounding of its own.
struct BonePose {
  double origin[3] = {0, 0, 0};
  double axes[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};  // axisX, axisY, axisZ
};

struct ModelBone {
  std::string name;
  int32_t parentIndex = -1;  // -1 for a root, and for every bone of an MD4 file
};

struct ModelSurface {
  std::string name;
  std::vector<FileVertex> vertices;
  std::vector<std::array<int32_t, 3>> triangles;
  std::vector<int32_t> collapseMap;  // empty when the file stores none (MD4)
  int32_t minLodVertices = 0;
};

struct ModelTag {
  std::string name;
  int32_t boneIndex = 0;
};

struct AnimatedModel {
  ModelFileKind kind = ModelFileKind::kUnknown;
  std::string name;  // the name field of the file header
  std::vector<ModelBone> bones;
  std::vector<std::vector<BonePose>> frames;  // [frame][bone]
  std::vector<ModelSurface> surfaces;
  std::vector<ModelTag> tags;
  bool restPose = false;  // the file stores no pose: one frame, every bone at the identity
};

// Builders from parsed files; each returns "" or why the file cannot be
// posed (a parent loop in the bone table).
std::string AnimatedModelFromMds(const MdsFile& file, AnimatedModel& out);
std::string AnimatedModelFromMd4(const Md4File& file, AnimatedModel& out);
std::string AnimatedModelFromBaseFrame(const BaseFrameFile& file, AnimatedModel& out);

// Parses file contents of any of the three kinds into a model; returns "" or
// the reader's message for a damaged or unknown file.
std::string LoadAnimatedModel(const std::string& bytes, AnimatedModel& out);

// Replaces the frames of a rest-pose model (base frame) with those of another
// model of the same skeleton; returns "" or why the two do not match.
std::string TakeFramesFrom(const AnimatedModel& source, AnimatedModel& target);

}  // namespace corvask

#endif  // FORMATS_ANIMATED_MODEL_H_
