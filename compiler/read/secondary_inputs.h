// Inputs that combine files in one build: the ignore file of material
// names, the surface grab that borrows the textured triangles of another
// export, and the bone merge that borrows another export's bone numbering.
#ifndef COMPILER_READ_SECONDARY_INPUTS_H_
#define COMPILER_READ_SECONDARY_INPUTS_H_

#include <string>

#include "common/container.h"
#include "common/text_string.h"
#include "compiler/model/skeletal_model.h"

namespace corvask {

// Every token of the ignore file at path, in file order.
common::Container<common::TextString> ReadIgnoreFile(const std::string& path);

// Gives the main model the secondary model's surfaces and triangles; the
// triangle and vertex counts of the two must agree.
void GrabSurfaces(SkeletalModel& main, const SkeletalModel& secondary);

// Gives the main model the secondary model's bone list and order, and
// renumbers every influence and every frame pose of the main model to it.
void MergeBones(SkeletalModel& main, const SkeletalModel& secondary);

}  // namespace corvask

#endif  // COMPILER_READ_SECONDARY_INPUTS_H_
