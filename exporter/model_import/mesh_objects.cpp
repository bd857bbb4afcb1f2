// Welded meshes with texture faces and skin on child nodes of their nodes.
#include "exporter/model_import/mesh_objects.h"

#include <algorithm>
#include <stdexcept>

#include "exporter/model_import/mesh_welding.h"
#include "exporter/model_import/skin_binding.h"

namespace host {

namespace {

// The highest mesh index that can serve as a face's material ID.
constexpr unsigned kMaxMaterialId = 0xFFFF;

// Positions come from the welded vertices, but texture vertices stay one per source vertex. Each
// face therefore points at welded vertices while its texture face uses the source indices of the
// same corners.
void FillMesh(const aiMesh& mesh, unsigned index, const WeldedMesh& welded, Mesh* out) {
  for (const WeldedVertex& v : welded.vertices) out->verts.emplace_back(v.position.x, v.position.y, v.position.z);
  const bool textured = mesh.HasTextureCoords(0);
  if (textured) {
    for (unsigned v = 0; v < mesh.mNumVertices; ++v) {
      const aiVector3D& uv = mesh.mTextureCoords[0][v];
      out->tVerts.emplace_back(uv.x, uv.y, 0.0f);
    }
  }
  for (const auto& triangle : welded.triangles) {
    Face face;
    TVFace texture;
    for (int k = 0; k < 3; ++k) {
      face.v[k] = welded.weldedOf[triangle[k]];
      texture.t[k] = triangle[k];
    }
    // Every face is in smoothing group 1, so normals are smoothed across all faces that share a
    // welded vertex.
    face.smGroup = 1;
    face.SetMaterialId(index);
    out->faces.push_back(face);
    // Texture faces are added only with texture vertices, and then one per face, in step with
    // faces.
    if (textured) out->tvFaces.push_back(texture);
  }
}

// Keeps mesh.mBones order, so a weld's bone index picks its host node here.
std::vector<SceneNode*> BoneNodesOf(const aiScene& model, const aiMesh& mesh, const NodeMap& nodes) {
  std::vector<SceneNode*> bones;
  for (unsigned b = 0; b < mesh.mNumBones; ++b) {
    const aiNode* node = FindModelNode(model, mesh.mBones[b]->mName);
    if (node == nullptr) {
      throw std::runtime_error("bone \"" + std::string(mesh.mBones[b]->mName.C_Str()) + "\" of mesh \"" +
                               mesh.mName.C_Str() + "\" names no node");
    }
    bones.push_back(nodes.at(node));
  }
  return bones;
}

}  // namespace

MeshObjectCounts AddMeshObjects(const aiScene& model, const NodeMap& nodes, const SceneNames& names, Scene* scene) {
  MeshObjectCounts counts;
  // The model's order: parents before children, as the tree was built.
  std::vector<const aiNode*> preorder;
  // Children are pushed in reverse so they pop in their own order: for children A, B and C, A is
  // visited first.
  std::vector<const aiNode*> stack = {model.mRootNode};
  while (!stack.empty()) {
    const aiNode* node = stack.back();
    stack.pop_back();
    preorder.push_back(node);
    for (unsigned i = node->mNumChildren; i-- > 0;) stack.push_back(node->mChildren[i]);
  }

  for (const aiNode* node : preorder) {
    SceneNode* host = nodes.at(node);
    const size_t firstObject = host->children.size();
    for (unsigned i = 0; i < node->mNumMeshes; ++i) {
      unsigned index = node->mMeshes[i];
      const aiMesh& mesh = *model.mMeshes[index];
      auto name = names.meshes.find({node, i});
      // Only meshes that were given a name are made into objects.
      if (name == names.meshes.end()) continue;  // no triangles
      WeldedMesh welded = WeldMesh(mesh);
      if (index > kMaxMaterialId) {
        throw std::runtime_error("the model has more meshes than there are material IDs (" +
                                 std::to_string(kMaxMaterialId + 1) + ")");
      }
      // Each object becomes a child of the node that carries the mesh. The parts after this fill
      // in its geometry and, for a skinned mesh, a skin modifier.
      SceneNode* object = scene->AddNode(name->second, host);
      object->object.kind = ObjectKind::kMesh;
      FillMesh(mesh, index, welded, &object->object.mesh);
      if (mesh.mNumBones > 0) {
        object->derivedObject.derived = true;
        object->derivedObject.kind = ObjectKind::kMesh;
        object->derivedObject.modifiers.push_back(
            BindSkin(mesh, welded, BoneNodesOf(model, mesh, nodes), object, &counts.unweightedVertices));
      }
      ++counts.objects;
      // Counts welded vertices, not the file's.
      counts.vertices += static_cast<int>(welded.vertices.size());
    }
    // The node's objects come first among its children, right after it.
    std::rotate(host->children.begin(), host->children.begin() + static_cast<long>(firstObject),
                host->children.end());
  }
  return counts;
}

}  // namespace host
