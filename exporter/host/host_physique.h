// Modifiers of a derived object and the skin modifier's export interface:
// a context per node that hands out one vertex interface per mesh vertex,
// either blended (several bones with offsets and weights) or rigid (one bone).
#ifndef EXPORTER_HOST_HOST_PHYSIQUE_H_
#define EXPORTER_HOST_HOST_PHYSIQUE_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "exporter/host/host_math.h"
#include "exporter/host/host_types.h"

namespace host {

class SceneNode;

// The skin modifier's class and its export interface.
extern const Class_ID PHYSIQUE_CLASS_ID;
constexpr uint32_t I_PHYEXPORT = 0x00100100;

constexpr int RIGID_TYPE = 1;
constexpr int RIGID_BLENDED_TYPE = 5;

// Skin data of one vertex as the scene defines it.
struct SkinInfluence {
  SceneNode* bone = nullptr;
  Point3 offset;
  float weight = 1.0f;
};
struct SkinVertexData {
  bool present = false;  // false: the skin has no vertex interface for it
  bool blended = true;
  std::vector<SkinInfluence> influences;
};

class PhysiqueVertex {
 public:
  virtual ~PhysiqueVertex() = default;
  virtual int GetVertexType() const = 0;
};

class PhysiqueBlendedVertex : public PhysiqueVertex {
 public:
  explicit PhysiqueBlendedVertex(const SkinVertexData* data) : data_(data) {}
  int GetVertexType() const override { return RIGID_BLENDED_TYPE; }
  int GetNumberNodes() const { return static_cast<int>(data_->influences.size()); }
  SceneNode* GetNode(int j) const { return data_->influences[j].bone; }
  Point3 GetOffsetVector(int j) const { return data_->influences[j].offset; }
  float GetWeight(int j) const { return data_->influences[j].weight; }

 private:
  const SkinVertexData* data_;
};

class PhysiqueRigidVertex : public PhysiqueVertex {
 public:
  explicit PhysiqueRigidVertex(const SkinVertexData* data) : data_(data) {}
  int GetVertexType() const override { return RIGID_TYPE; }
  SceneNode* GetNode() const { return data_->influences.empty() ? nullptr : data_->influences[0].bone; }
  Point3 GetOffsetVector() const {
    return data_->influences.empty() ? Point3() : data_->influences[0].offset;
  }

 private:
  const SkinVertexData* data_;
};

class PhysiqueContext {
 public:
  explicit PhysiqueContext(const std::vector<SkinVertexData>* vertices) : vertices_(vertices) {}
  void ConvertToRigid(bool on) { rigid_ = on; }
  bool IsRigid() const { return rigid_; }
  // None when the skin holds no data for vertex i.
  PhysiqueVertex* GetVertexInterface(int i);
  void ReleaseVertexInterface(PhysiqueVertex* vertex) { delete vertex; }

 private:
  const std::vector<SkinVertexData>* vertices_;
  bool rigid_ = false;
};

class PhysiqueExport {
 public:
  PhysiqueExport(const std::vector<SkinVertexData>* vertices, bool hasContext)
      : vertices_(vertices), hasContext_(hasContext) {}
  PhysiqueContext* GetContextInterface(SceneNode* node);
  void ReleaseContextInterface(PhysiqueContext* context) { delete context; }

 private:
  const std::vector<SkinVertexData>* vertices_;
  bool hasContext_;
};

// A modifier on a derived object. Only the skin modifier answers interfaces.
class Modifier {
 public:
  Class_ID ClassID() const { return classId; }
  // The interface of the given ID, or none.
  void* GetInterface(uint32_t id);
  void ReleaseInterface(uint32_t id, void* iface);

  Class_ID classId;
  bool hasExportInterface = true;  // false: the skin answers no export interface
  bool hasContext = true;          // false: its export interface gives no context
  std::vector<SkinVertexData> skin;
};

}  // namespace host

#endif  // EXPORTER_HOST_HOST_PHYSIQUE_H_
