// One vertex per distinct position and skin: model files often store one
// vertex per face corner, with normals and texture coordinates of its own;
// the host's meshes keep those per corner and share the vertex.
#ifndef EXPORTER_MODEL_IMPORT_MESH_WELDING_H_
#define EXPORTER_MODEL_IMPORT_MESH_WELDING_H_

#include <assimp/mesh.h>
#include <array>
#include <vector>

namespace host {

// One influence on a vertex: a bone of the mesh (its index in mBones) and
// its weight.
struct VertexInfluence {
  unsigned bone = 0;
  float weight = 0;
};

struct WeldedVertex {
  aiVector3D position;
  std::vector<VertexInfluence> skin;  // heaviest first; ties in bone order
};

struct WeldedMesh {
  std::vector<WeldedVertex> vertices;
  std::vector<unsigned> weldedOf;             // per source vertex: its welded vertex
  std::vector<std::array<unsigned, 3>> triangles;  // source vertex indices of each triangle
};

// Welds the mesh's vertices that have the same position and the same
// influences (bone and weight, exactly); faces that are not triangles
// (points and lines) are left out.
WeldedMesh WeldMesh(const aiMesh& mesh);

}  // namespace host

#endif  // EXPORTER_MODEL_IMPORT_MESH_WELDING_H_
