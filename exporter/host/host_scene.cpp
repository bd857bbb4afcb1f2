// Scene nodes with keyed transforms, object conversion and the tree walk.
#include "exporter/host/host_scene.h"

#include <algorithm>

namespace host {

const Class_ID triObjectClassID(0x00000009, 0);

namespace {
// The time base until SetTimeBase replaces it for the whole process.
int gTicksPerFrame = 160;
int gFrameRate = 30;

// The revision of every node's transform; a cached world transform of an
// older revision is stale.
uint64_t gTransformRevision = 1;

// Linear interpolation of the keys, found by binary search; before the
// first and after the last key the transform holds.
Matrix3 LocalTransform(const std::vector<TransformKey>& keys, TimeValue t) {
  // A node without keys gets the identity transform.
  if (keys.empty()) return Matrix3();
  // The first key after t; the key before it starts the span around t.
  auto after = std::upper_bound(keys.begin(), keys.end(), t,
                                [](TimeValue tick, const TransformKey& key) { return tick < key.tick; });
  // upper_bound gives begin when t precedes the first key and end when t is at or past the last
  // key. With keys at 0 and 160, t = -10 holds the first key and t = 200 holds the last.
  if (after == keys.begin() || after == keys.end()) {
    const TransformKey& held = after == keys.begin() ? keys.front() : keys.back();
    return ComposeTransform(held.position, held.rotation, held.scale);
  }
  const TransformKey* a = &*(after - 1);
  const TransformKey* b = &*after;
  // When t sits exactly on a key, that key is composed directly and no blend is done.
  if (t == a->tick) return ComposeTransform(a->position, a->rotation, a->scale);
  // upper_bound guarantees a->tick <= t < b->tick, so the divisor is positive. With a at 0, b at
  // 160 and t = 40, f = 0.25.
  float f = static_cast<float>(t - a->tick) / static_cast<float>(b->tick - a->tick);
  Point3 position = a->position + (b->position - a->position) * f;
  Point3 scale = a->scale + (b->scale - a->scale) * f;
  return ComposeTransform(position, Slerp(a->rotation, b->rotation, f), scale);
}
}  // namespace

int GetTicksPerFrame() { return gTicksPerFrame; }
int GetFrameRate() { return gFrameRate; }
void SetTimeBase(int ticksPerFrame, int frameRate) {
  gTicksPerFrame = ticksPerFrame;
  gFrameRate = frameRate;
}

// The derived flag wins over the kind, so a derived mesh reports the derived-object class.
uint32_t SceneObject::SuperClassID() const {
  if (derived) return GEN_DERIVOB_CLASS_ID;
  return kind == ObjectKind::kMesh ? GEOMOBJECT_CLASS_ID : HELPER_CLASS_ID;
}

int SceneObject::CanConvertToType(const Class_ID& id) const {
  return kind == ObjectKind::kMesh && id == triObjectClassID ? 1 : 0;
}

// converted_ is overwritten with a copy of mesh on every call, so each call returns the same
// pointer, and it stays valid for as long as this object lives.
TriObject* SceneObject::ConvertToType(TimeValue, const Class_ID& id) {
  if (!CanConvertToType(id)) return nullptr;
  converted_.mesh = mesh;
  return &converted_;
}

int SceneNode::IsNodeHidden(bool forRenderer) const {
  return (forRenderer ? hiddenForRenderer : hidden) ? 1 : 0;
}

// obj is the base object, not derivedObject, even when modifiers exist. It is null for a node
// without an object, such as the root.
ObjectState SceneNode::EvalWorldState(TimeValue) {
  ObjectState state;
  if (hasObject) state.obj = &object;
  return state;
}

void TransformsChanged() { ++gTransformRevision; }

// The cache is used only when its tick and revision both match. It keeps one tick, so calls that
// alternate between two ticks recompute every time. A parent that is the root, or has no parent,
// is not multiplied in. The recursive parent call fills the parent's cache too.
Matrix3 SceneNode::GetNodeTM(TimeValue t) const {
  if (worldCache_.revision == gTransformRevision && worldCache_.tick == t) return worldCache_.world;
  Matrix3 local = LocalTransform(keys.Items(), t);
  Matrix3 world = parent == nullptr || parent->parent == nullptr ? local : local * parent->GetNodeTM(t);
  worldCache_ = {t, gTransformRevision, world};
  return world;
}

Matrix3 SceneNode::GetObjTMAfterWSM(TimeValue t) const { return objectOffset * GetNodeTM(t); }

// Modifiers live on derivedObject, so a non-empty modifier list makes it the object at the top.
SceneObject* SceneNode::GetObjectRef() {
  if (!hasObject) return nullptr;
  if (!derivedObject.modifiers.empty()) return &derivedObject;
  return &object;
}

// The root is not stored in nodes_, so FindNode never returns it and EnumTree never visits it.
Scene::Scene() : root_(std::make_unique<SceneNode>()) {
  root_->name = "Scene Root";
  root_->hasObject = false;
}

namespace {
// Once a callback returns TREE_ABORT, the shared flag stops the remaining siblings at every level
// of the recursion. Any other return value continues the walk.
void Walk(SceneNode* node, TreeEnumProc* proc, bool* aborted) {
  for (SceneNode* child : node->children) {
    if (*aborted) return;
    if (proc->callback(child) == TREE_ABORT) {
      *aborted = true;
      return;
    }
    Walk(child, proc, aborted);
  }
}
}  // namespace

void Scene::EnumTree(TreeEnumProc* proc) {
  bool aborted = false;
  Walk(root_.get(), proc, &aborted);
}

// The unique_ptr in nodes_ keeps each node's address fixed as the vector grows, which keeps the
// parent and child pointers valid. Names are not checked for duplicates.
SceneNode* Scene::AddNode(const std::string& name, SceneNode* parent) {
  if (parent == nullptr) parent = root_.get();
  nodes_.push_back(std::make_unique<SceneNode>());
  SceneNode* node = nodes_.back().get();
  node->name = name;
  node->parent = parent;
  parent->children.push_back(node);
  return node;
}

// A linear search in creation order, so with duplicate names the node added first wins.
SceneNode* Scene::FindNode(const std::string& name) {
  for (auto& node : nodes_) {
    if (node->name == name) return node.get();
  }
  return nullptr;
}

// The redraw flag is ignored; only the time is stored.
void HostInterface::SetTime(TimeValue t, bool) { time_ = t; }

}  // namespace host
