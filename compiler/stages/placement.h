// Placement: puts the exported animation into the game's frame of
// reference. The quarter turn and the scale rewrite bone transforms (and the
// scale also the weight offsets); the reversal swaps whole frame poses.
#ifndef COMPILER_STAGES_PLACEMENT_H_
#define COMPILER_STAGES_PLACEMENT_H_

#include "compiler/model/skeletal_model.h"

namespace corvask {

// Turns every bone transform of every frame 90 degrees about z: origin and
// each axis (a, b, c) become (-b, a, c). Vertices are not touched.
void TurnModel(SkeletalModel& model);

// Multiplies every weight offset and every bone origin by factor; a factor
// of exactly 1 changes nothing. Axes and weights stay as they are.
void ScaleModel(SkeletalModel& model, float factor);

// Reverses the order of the frames' bone transforms; the middle frame of an
// odd count stays in place.
void ReverseFrames(SkeletalModel& model);

}  // namespace corvask

#endif  // COMPILER_STAGES_PLACEMENT_H_
