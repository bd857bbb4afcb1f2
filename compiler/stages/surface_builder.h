// Surface building: groups the model's triangles by material into surfaces,
// each with its own vertex list holding one copy of a model vertex per
// distinct texture coordinate pair it is used with. Triangles touching a
// vertex marked invalid by weight reduction are left out. Afterwards the
// model's triangle list is released; numTriangles keeps its value.
#ifndef COMPILER_STAGES_SURFACE_BUILDER_H_
#define COMPILER_STAGES_SURFACE_BUILDER_H_

#include "compiler/model/skeletal_model.h"

namespace corvask {

// Overflowing a surface is fatal: "Exceeded %d triangles on surface '%s'\n"
// or "Exceeded %d vertices on surface '%s'\n".
void BuildSurfaces(SkeletalModel& model);

// Verbose listing of the surfaces that hold triangles: "name(material):".
void ListSurfaces(const SkeletalModel& model);

}  // namespace corvask

#endif  // COMPILER_STAGES_SURFACE_BUILDER_H_
