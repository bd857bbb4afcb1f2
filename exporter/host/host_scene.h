// The host's scene: objects, nodes with keyed transforms, the tree walk, and
// the interfaces that the host hands to an export (scene and time).
#ifndef EXPORTER_HOST_HOST_SCENE_H_
#define EXPORTER_HOST_HOST_SCENE_H_

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "exporter/host/host_math.h"
#include "exporter/host/host_mesh.h"
#include "exporter/host/host_physique.h"
#include "exporter/host/host_types.h"

namespace host {

// A converted triangle object; owned by the object it was converted from.
class TriObject {
 public:
  Mesh mesh;
};

enum class ObjectKind { kMesh, kBone, kDummy };

class SceneObject {
 public:
  uint32_t SuperClassID() const;
  // The object test of the export: non-zero for renderable geometry.
  int IsRenderable() const { return kind == ObjectKind::kMesh ? 1 : 0; }
  int CanConvertToType(const Class_ID& id) const;
  // The triangle object, or none when the object cannot convert.
  TriObject* ConvertToType(TimeValue t, const Class_ID& id);

  // A derived object's modifiers (none for a plain object).
  int NumModifiers() const { return static_cast<int>(modifiers.size()); }
  Modifier* GetModifier(int i) { return &modifiers[static_cast<size_t>(i)]; }

  ObjectKind kind = ObjectKind::kDummy;
  bool derived = false;
  Mesh mesh;  // the geometry of a mesh object
  std::vector<Modifier> modifiers;

 private:
  TriObject converted_;
};

struct ObjectState {
  SceneObject* obj = nullptr;
};

// One animation key of a node's local transform.
struct TransformKey {
  TimeValue tick = 0;
  Point3 position;
  Quat rotation;
  Point3 scale{1, 1, 1};
};

// Marks every node's cached world transform as stale. Key lists call it on
// every change; call it after any other change to a node's transform.
void TransformsChanged();

// A node's keys, sorted by tick. Behaves as a vector of keys; every access
// that can change the keys marks the cached world transforms stale.
class KeyList {
 public:
  KeyList() = default;
  KeyList(const std::vector<TransformKey>& keys) : keys_(keys) { TransformsChanged(); }
  KeyList& operator=(std::vector<TransformKey> keys) {
    keys_ = std::move(keys);
    TransformsChanged();
    return *this;
  }
  void push_back(const TransformKey& key) { Changing().push_back(key); }
  void clear() { Changing().clear(); }
  TransformKey& operator[](size_t i) { return Changing()[i]; }
  const TransformKey& operator[](size_t i) const { return keys_[i]; }
  size_t size() const { return keys_.size(); }
  bool empty() const { return keys_.empty(); }
  const TransformKey& front() const { return keys_.front(); }
  const TransformKey& back() const { return keys_.back(); }
  std::vector<TransformKey>::const_iterator begin() const { return keys_.begin(); }
  std::vector<TransformKey>::const_iterator end() const { return keys_.end(); }
  const std::vector<TransformKey>& Items() const { return keys_; }
  operator const std::vector<TransformKey>&() const { return keys_; }

 private:
  std::vector<TransformKey>& Changing() {
    TransformsChanged();
    return keys_;
  }
  std::vector<TransformKey> keys_;
};

class SceneNode {
 public:
  const char* GetName() const { return name.c_str(); }
  // Hidden in the viewports (forRenderer false) or for the renderer.
  int IsNodeHidden(bool forRenderer = false) const;
  ObjectState EvalWorldState(TimeValue t);
  // The node's world transform: its keyed local transform times its parent's.
  // Computed once per node and tick: the last tick's result is kept until
  // another tick is asked for or a transform changes. Not thread-safe.
  Matrix3 GetNodeTM(TimeValue t) const;
  // The transform of the node's geometry: the object offset times GetNodeTM.
  Matrix3 GetObjTMAfterWSM(TimeValue t) const;
  SceneNode* GetParentNode() const { return parent; }
  int IsRootNode() const { return parent == nullptr || reportsRoot ? 1 : 0; }
  // The object at the top of the node's pipeline: the derived object when
  // the node has modifiers, else the base object; none for the root.
  SceneObject* GetObjectRef();

  std::string name;
  bool hidden = false;
  bool hiddenForRenderer = false;
  SceneNode* parent = nullptr;  // set with children by Scene::AddNode
  std::vector<SceneNode*> children;
  KeyList keys;  // sorted by tick; none: identity
  Matrix3 objectOffset;
  SceneObject object;   // the base object
  SceneObject derivedObject;  // holds the modifiers (derived is set) when there are any
  bool hasObject = true;
  bool reportsRoot = false;  // a node the host reports as a root node

 private:
  // The world transform at one tick, valid while revision is current.
  struct WorldCache {
    TimeValue tick = 0;
    uint64_t revision = 0;
    Matrix3 world;
  };
  mutable WorldCache worldCache_;
};

class TreeEnumProc {
 public:
  virtual ~TreeEnumProc() = default;
  virtual int callback(SceneNode* node) = 0;
};
constexpr int TREE_CONTINUE = 0;
constexpr int TREE_ABORT = 2;

class Scene {
 public:
  Scene();
  // Visits every node below the root, depth first, children in order.
  void EnumTree(TreeEnumProc* proc);
  SceneNode* Root() { return root_.get(); }
  // A new node under parent (the root when none).
  SceneNode* AddNode(const std::string& name, SceneNode* parent);
  SceneNode* FindNode(const std::string& name);

 private:
  std::unique_ptr<SceneNode> root_;
  std::vector<std::unique_ptr<SceneNode>> nodes_;
};

// What the host offers an export about its scene.
class ExportInterface {
 public:
  Scene* theScene = nullptr;
};

// The host program itself: current time and animation range.
class HostInterface {
 public:
  TimeValue GetTime() const { return time_; }
  void SetTime(TimeValue t, bool redraw = true);
  Interval GetAnimRange() const { return range_; }
  void SetAnimRange(Interval range) { range_ = range; }

 private:
  TimeValue time_ = 0;
  Interval range_;
};

}  // namespace host

#endif  // EXPORTER_HOST_HOST_SCENE_H_
