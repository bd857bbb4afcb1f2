// The collapse map stage: reorders every surface for level of detail and
// stores its collapse map and minimum vertex count.
#ifndef COMPILER_LOD_COLLAPSE_MAP_H_
#define COMPILER_LOD_COLLAPSE_MAP_H_

#include "compiler/lod/collapse_order.h"
#include "compiler/model/skeletal_model.h"

namespace corvask {

// Simplifies every surface, in list order, on the vertex positions of the
// given frame: vertices are moved to their new places (the weights in use,
// normal, source index and texture coordinates; weight slots past numWeights
// are not carried), triangle corners renumbered (the triangles keep their
// order), collapseMap and minLodVertices set. With report and verbose output
// on, prints one line per surface.
void BuildCollapseMaps(SkeletalModel& model, int frame, bool report);

}  // namespace corvask

#endif  // COMPILER_LOD_COLLAPSE_MAP_H_
