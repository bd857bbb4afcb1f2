// Frame bounds: per frame, the axis-aligned box around the skinned
// triangles of the visible surfaces and the radius of the sphere about
// (0, 0, 0) that holds the box. Tag markers, the origin marker and, in body
// models, "h_" surfaces are left out.
#ifndef COMPILER_STAGES_FRAME_BOUNDS_H_
#define COMPILER_STAGES_FRAME_BOUNDS_H_

#include "compiler/model/skeletal_model.h"

namespace corvask {

// originName is the origin marker's name (the -origin value).
void ComputeFrameBounds(SkeletalModel& model, const char* originName);

}  // namespace corvask

#endif  // COMPILER_STAGES_FRAME_BOUNDS_H_
