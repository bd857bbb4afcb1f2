// The tag and origin stage. Bones named "tag_..." become the model's tag
// list; surfaces named "tag_..." are marker triangles that give a bone of the
// same name its transform in every frame, creating the bone when the model
// has none. The origin marker surface must give a valid frame in every frame.
// Name tests ignore letter case.
#ifndef COMPILER_STAGES_TAGS_H_
#define COMPILER_STAGES_TAGS_H_

#include "compiler/model/skeletal_model.h"

namespace corvask {

// originName is the origin marker's name (the -origin value). A marker
// triangle without a frame in some frame is fatal: "Cannot create Tag
// \"%s\"\n". The bone and tag lists grow with the model.
void BuildTags(SkeletalModel& model, const char* originName);

// Appends a bone with the given parent and name, flags 0, placed at the
// origin with identity axes in every frame; returns its index.
int AddBone(SkeletalModel& model, int parent, const char* name);

}  // namespace corvask

#endif  // COMPILER_STAGES_TAGS_H_
