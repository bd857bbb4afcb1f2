// Bone pruning: keeps the bones that some surface vertex hangs on, their
// ancestors, and (unless ignoreFlags, the -ignoreflags option) the bones
// named like a tag or the origin; renumbers the kept bones densely in their old order and rewrites
// every bone reference of the model.
#ifndef COMPILER_STAGES_BONE_PRUNING_H_
#define COMPILER_STAGES_BONE_PRUNING_H_

#include "compiler/model/skeletal_model.h"

namespace corvask {

// A kept bone that is its own parent, or whose parent chain loops, is fatal.
// originName is the -origin value.
void PruneBones(SkeletalModel& model, const char* originName, bool ignoreFlags);

}  // namespace corvask

#endif  // COMPILER_STAGES_BONE_PRUNING_H_
