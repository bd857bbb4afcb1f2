// Weight reduction: folds duplicate influences of one bone together, drops
// influences at or below the threshold, keeps at most maxBones per vertex
// (the first ones in stored order, no sorting) and makes the kept weights
// sum to one. Vertices left without usable weights get an invalid mark so
// that surface building leaves out their triangles.
#ifndef COMPILER_STAGES_WEIGHT_REDUCTION_H_
#define COMPILER_STAGES_WEIGHT_REDUCTION_H_

#include <cstdint>

#include "compiler/model/skeletal_model.h"

namespace corvask {

// A vertex without weights, or whose weights sum to exactly zero, is fatal:
// "Vertex %i has no weights\n".
void ReduceWeights(SkeletalModel& model, int32_t maxBones, float threshold);

}  // namespace corvask

#endif  // COMPILER_STAGES_WEIGHT_REDUCTION_H_
