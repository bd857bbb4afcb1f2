// Model nodes become host nodes with keyed transforms.
#include "exporter/model_import/node_tree.h"

#include <set>

#include "exporter/model_import/animation_keys.h"

namespace {

std::set<const aiNode*> BoneNodes(const aiScene& model) {
  std::set<const aiNode*> bones;
  for (unsigned m = 0; m < model.mNumMeshes; ++m) {
    const aiMesh* mesh = model.mMeshes[m];
    for (unsigned b = 0; b < mesh->mNumBones; ++b) {
      if (const aiNode* node = FindModelNode(model, mesh->mBones[b]->mName)) bones.insert(node);
    }
  }
  return bones;
}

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
  const std::map<std::string, std::string>& renames;
  Scene* scene;
  UniqueNames* names;
  std::set<const aiNode*> bones;
  NodeMap made;

  void Add(const aiNode* node, SceneNode* parent, const aiQuaternion& turn) {
    std::string name = node->mName.C_Str();
    auto renamed = renames.find(name);
    if (renamed != renames.end()) name = renamed->second;
    SceneNode* host = scene->AddNode(names->Claim(name, "Node"), parent);
    host->object.kind = bones.count(node) ? ObjectKind::kBone : ObjectKind::kDummy;
    TransformParts rest = Decompose(node->mTransformation);
    if (const aiNodeAnim* channel = ChannelOf(model, animation, node)) {
      host->keys = ChannelKeys(*channel, rest, turn, base);
    } else {
      host->keys = StillKeys(Turned(rest, turn));
    }
    made[node] = host;
    for (unsigned i = 0; i < node->mNumChildren; ++i) Add(node->mChildren[i], host, aiQuaternion());
  }
};

}  // namespace

const aiNode* FindModelNode(const aiScene& model, const aiString& name) {
  return model.mRootNode->FindNode(name);
}

NodeMap BuildNodeTree(const aiScene& model, const aiAnimation* animation, const ModelTimeBase& base,
                      const aiQuaternion& turn, const std::map<std::string, std::string>& renames,
                      Scene* scene, UniqueNames* names) {
  TreeBuilder builder{model, animation, base, renames, scene, names, BoneNodes(model), {}};
  builder.Add(model.mRootNode, nullptr, turn);
  return builder.made;
}
