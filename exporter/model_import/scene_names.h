// Names of the scene's nodes and mesh objects, unique without regard to
// letter case. Names are claimed in this order, so that the names that
// matter keep theirs: joints, then meshes with a name of their own, then
// the other nodes, then meshes named after their node. A later name equal
// to an earlier one gets the first free suffix "_2", "_3", ...
#ifndef EXPORTER_MODEL_IMPORT_SCENE_NAMES_H_
#define EXPORTER_MODEL_IMPORT_SCENE_NAMES_H_

#include <assimp/scene.h>
#include <map>
#include <set>
#include <string>
#include <utility>

namespace host {

struct SceneNames {
  std::map<const aiNode*, std::string> nodes;
  // Per node and position in its mesh list; only meshes with triangles.
  std::map<std::pair<const aiNode*, unsigned>, std::string> meshes;
};

// Nodes that some mesh names as a bone (the first node of that name).
std::set<const aiNode*> JointNodes(const aiScene& model);

// A mesh with at least one triangle.
bool HasTriangles(const aiMesh& mesh);

// Names every node (renamed ones by renames first) and every mesh that a
// node carries.
SceneNames NameScene(const aiScene& model, const std::map<std::string, std::string>& renames);

}  // namespace host

#endif  // EXPORTER_MODEL_IMPORT_SCENE_NAMES_H_
