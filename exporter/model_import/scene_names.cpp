// Claims on names in the order of their importance.
#include "exporter/model_import/scene_names.h"

#include <vector>

#include "exporter/model_import/unique_names.h"

namespace host {

namespace {

// Visits in pre-order, so a node comes before its children and siblings keep their list order;
// this order decides which node claims a contested name first.
void Preorder(const aiNode* node, std::vector<const aiNode*>* out) {
  out->push_back(node);
  for (unsigned i = 0; i < node->mNumChildren; ++i) Preorder(node->mChildren[i], out);
}

}  // namespace

// A bone name with no matching node is skipped, and a node named by bones of several meshes is
// held once because the set ignores repeats.
std::set<const aiNode*> JointNodes(const aiScene& model) {
  std::set<const aiNode*> joints;
  for (unsigned m = 0; m < model.mNumMeshes; ++m) {
    const aiMesh* mesh = model.mMeshes[m];
    for (unsigned b = 0; b < mesh->mNumBones; ++b) {
      if (const aiNode* node = model.mRootNode->FindNode(mesh->mBones[b]->mName)) joints.insert(node);
    }
  }
  return joints;
}

bool HasTriangles(const aiMesh& mesh) {
  for (unsigned f = 0; f < mesh.mNumFaces; ++f) {
    if (mesh.mFaces[f].mNumIndices == 3) return true;
  }
  return false;
}

SceneNames NameScene(const aiScene& model, const std::map<std::string, std::string>& renames) {
  std::vector<const aiNode*> nodes;
  Preorder(model.mRootNode, &nodes);
  const std::set<const aiNode*> joints = JointNodes(model);
  // Gives the node's rename when its name is a key of renames, else its own name; an empty result
  // becomes "Node" inside Claim.
  auto wanted = [&](const aiNode* node) {
    std::string name = node->mName.C_Str();
    auto renamed = renames.find(name);
    return renamed == renames.end() ? name : renamed->second;
  };

  SceneNames names;
  UniqueNames claims;
  for (const aiNode* node : nodes) {
    // Joints claim before everything else, so joint "Arm" keeps its name and a later mesh or node
    // called "arm" becomes "arm_2".
    if (joints.count(node)) names.nodes[node] = claims.Claim(wanted(node), "Node");
  }
  auto claimMeshes = [&](bool named) {
    for (const aiNode* node : nodes) {
      for (unsigned i = 0; i < node->mNumMeshes; ++i) {
        const aiMesh& mesh = *model.mMeshes[node->mMeshes[i]];
        // Meshes without a single triangle never get an entry; named picks either the meshes with
        // a name of their own or those without one.
        if (!HasTriangles(mesh) || (mesh.mName.length > 0) != named) continue;
        // An unnamed mesh falls back to its node's name, so this pass must run after that node has
        // claimed one; otherwise at() throws.
        names.meshes[{node, i}] = claims.Claim(mesh.mName.C_Str(), named ? "" : names.nodes.at(node));
      }
    }
  };
  claimMeshes(true);
  for (const aiNode* node : nodes) {
    if (!joints.count(node)) names.nodes[node] = claims.Claim(wanted(node), "Node");
  }
  // Runs after every node holds a name, as the unnamed pass requires.
  claimMeshes(false);
  return names;
}

}  // namespace host
