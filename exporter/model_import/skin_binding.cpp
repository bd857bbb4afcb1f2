// Blended skin vertices from Assimp's bone weights and offset matrices.
#include "exporter/model_import/skin_binding.h"

#include <cassert>

namespace host {

namespace {
Point3 ToPoint(const aiVector3D& v) { return {v.x, v.y, v.z}; }
}  // namespace

Modifier BindSkin(const aiMesh& mesh, const WeldedMesh& welded, const std::vector<SceneNode*>& boneNodes,
                  SceneNode* meshNode, int* unweighted) {
  // Each influence's bone index selects both mesh.mBones and boneNodes, so the two lists must
  // match one to one.
  assert(boneNodes.size() == mesh.mNumBones);
  Modifier skin;
  skin.classId = PHYSIQUE_CLASS_ID;
  skin.skin.reserve(welded.vertices.size());
  for (const WeldedVertex& vertex : welded.vertices) {
    SkinVertexData data;
    data.present = true;
    if (vertex.skin.empty()) {
      data.blended = false;
      // The vertex is bound to the mesh's own node at its plain position with full weight, and is
      // marked as not blended.
      data.influences.push_back({meshNode, ToPoint(vertex.position), 1.0f});
      ++*unweighted;
    } else {
      for (const VertexInfluence& influence : vertex.skin) {
        const aiBone* bone = mesh.mBones[influence.bone];
        data.influences.push_back(
            {boneNodes[influence.bone], ToPoint(bone->mOffsetMatrix * vertex.position), influence.weight});
      }
    }
    skin.skin.push_back(std::move(data));
  }
  return skin;
}

}  // namespace host
