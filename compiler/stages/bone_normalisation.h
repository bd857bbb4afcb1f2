// Bone frame normalisation: makes the axes of every bone transform a
// right-handed orthonormal frame, rewrites the weight offsets so that frame
// 0 keeps its shape, and repairs the winding of triangles whose vertices hung
// on a bone whose handedness changed, taking unaffected neighbours as the
// reference.
#ifndef COMPILER_STAGES_BONE_NORMALISATION_H_
#define COMPILER_STAGES_BONE_NORMALISATION_H_

#include "compiler/model/skeletal_model.h"

namespace corvask {

// A model with more than MAX_VERTICES vertices is fatal:
// "Too many vertices %d out of %d in model %s\n".
void NormaliseBoneFrames(SkeletalModel& model);

}  // namespace corvask

#endif  // COMPILER_STAGES_BONE_NORMALISATION_H_
