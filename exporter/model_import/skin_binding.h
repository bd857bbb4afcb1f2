// A skinned mesh's bone weights as the host's skin modifier: one blended
// vertex per welded vertex, each influence's offset the vertex in its bone's
// frame by the bone's inverse bind matrix, so the bind pose is reproduced.
#ifndef EXPORTER_MODEL_IMPORT_SKIN_BINDING_H_
#define EXPORTER_MODEL_IMPORT_SKIN_BINDING_H_

#include <assimp/mesh.h>
#include <vector>

#include "exporter/host/host_physique.h"
#include "exporter/model_import/mesh_welding.h"

namespace host {

// The skin modifier of a mesh with bones. boneNodes[b] is the node of the
// mesh's bone b. A vertex without influences is bound rigidly to meshNode,
// the node that carries the mesh, and counted in *unweighted.
Modifier BindSkin(const aiMesh& mesh, const WeldedMesh& welded, const std::vector<SceneNode*>& boneNodes,
                  SceneNode* meshNode, int* unweighted);

}  // namespace host

#endif  // EXPORTER_MODEL_IMPORT_SKIN_BINDING_H_
