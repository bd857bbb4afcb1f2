// Model nodes become host nodes with keyed transforms.
#include "exporter/model_import/node_tree.h"

#include <set>

#include "exporter/model_import/animation_keys.h"

namespace host {

namespace {

// The channel of the animation that moves node (the first naming it, when
// the node is the first of that name), or none.
const aiNodeAnim* ChannelOf(const aiScene& model, const aiAnimation* animation, const aiNode* node) {
  if (animation == nullptr) return nullptr;
  for (unsigned c = 0; c < animation->mNumChannels; ++c) {
    const aiNodeAnim* channel = animation->mChannels[c];
    if (channel->mNodeName == node->mName) {
      return FindModelNode(model, channel->mNodeName) == node ? channel : nullptr;
    }
  }
  return nullptr;
}

struct TreeBuilder {
  const aiScene& model;
  const aiAnimation* animation;
  const ModelTimeBase& base;
  const SceneNames& names;
  Scene* scene;
  std::set<const aiNode*> joints;
  NodeMap made;

  // turn: the rotation after the node's transform (the up-axis turn of the
  // root), none for the other nodes.
  void Add(const aiNode* node, SceneNode* parent, const aiQuaternion* turn) {
    SceneNode* host = scene->AddNode(names.nodes.at(node), parent);
    host->object.kind = joints.count(node) ? ObjectKind::kBone : ObjectKind::kDummy;
    TransformParts rest = Decompose(node->mTransformation);
    const aiQuaternion after = turn != nullptr ? *turn : aiQuaternion();
    if (const aiNodeAnim* channel = ChannelOf(model, animation, node)) {
      host->keys = ChannelKeys(*channel, rest, after, base);
    } else {
      host->keys = StillKeys(Turned(rest, after));
    }
    made[node] = host;
    for (unsigned i = 0; i < node->mNumChildren; ++i) Add(node->mChildren[i], host, nullptr);
  }
};

}  // namespace

const aiNode* FindModelNode(const aiScene& model, const aiString& name) {
  return model.mRootNode->FindNode(name);
}

NodeMap BuildNodeTree(const aiScene& model, const aiAnimation* animation, const ModelTimeBase& base,
                      const aiQuaternion& turn, const SceneNames& names, Scene* scene) {
  TreeBuilder builder{model, animation, base, names, scene, JointNodes(model), {}};
  builder.Add(model.mRootNode, nullptr, &turn);
  return builder.made;
}

}  // namespace host
