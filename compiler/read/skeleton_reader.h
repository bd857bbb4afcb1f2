// The skeleton text reader: fills a SkeletalModel from a ".skl" file with
// its materials, bones, skinned vertices, triangles and animation frames.
#ifndef COMPILER_READ_SKELETON_READER_H_
#define COMPILER_READ_SKELETON_READER_H_

#include <optional>
#include <string>

#include "compiler/model/skeletal_model.h"

namespace corvask {

// Replaces the model's contents (all but its ignore list) with the file at
// path. With fps (the -fps value) the frames are subsampled towards that
// rate. Any malformed input is fatal.
void LoadSkeleton(SkeletalModel& model, const std::string& path, std::optional<float> fps);

}  // namespace corvask

#endif  // COMPILER_READ_SKELETON_READER_H_
