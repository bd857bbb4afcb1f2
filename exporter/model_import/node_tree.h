// The model's node tree as host nodes: parents before children in the
// model's order, names unique without regard to case, joints as bones, each
// node's local transform as keys of the chosen animation.
#ifndef EXPORTER_MODEL_IMPORT_NODE_TREE_H_
#define EXPORTER_MODEL_IMPORT_NODE_TREE_H_

#include <assimp/scene.h>
#include <map>
#include <string>
#include <vector>

#include "exporter/host/host_scene.h"
#include "exporter/model_import/scene_names.h"
#include "exporter/model_import/time_base.h"

namespace host {

// Host node of every model node.
using NodeMap = std::map<const aiNode*, SceneNode*>;

// Adds the model's nodes to scene under its root, named by names. The
// model's root becomes a node of the scene, turned by turn. A joint is a
// bone, any other node a dummy. animation may be none.
NodeMap BuildNodeTree(const aiScene& model, const aiAnimation* animation, const ModelTimeBase& base,
                      const aiQuaternion& turn, const SceneNames& names, Scene* scene);

// The node a bone or channel name refers to: the first in the model's order.
const aiNode* FindModelNode(const aiScene& model, const aiString& name);

}  // namespace host

#endif  // EXPORTER_MODEL_IMPORT_NODE_TREE_H_
