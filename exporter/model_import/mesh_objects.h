// The meshes of the model's nodes as host mesh objects: each mesh that a
// node carries becomes one object at that node, named after the mesh, its
// faces carrying the mesh's index as material ID.
#ifndef EXPORTER_MODEL_IMPORT_MESH_OBJECTS_H_
#define EXPORTER_MODEL_IMPORT_MESH_OBJECTS_H_

#include <assimp/scene.h>

#include "exporter/model_import/node_tree.h"

namespace host {

struct MeshObjectCounts {
  int objects = 0;
  int vertices = 0;             // after welding
  int unweightedVertices = 0;   // of skinned meshes, bound to their node
};

// Adds the objects under the nodes of nodes, each first among its node's
// children, named by names. A mesh without triangles is left out. Throws std::runtime_error for a mesh index beyond
// the material IDs (65535) or a bone that names no node.
MeshObjectCounts AddMeshObjects(const aiScene& model, const NodeMap& nodes, const SceneNames& names, Scene* scene);

}  // namespace host

#endif  // EXPORTER_MODEL_IMPORT_MESH_OBJECTS_H_
