// The skin modifier's export interface over the scene's skin data.
#include "exporter/host/host_physique.h"

namespace host {

// Modifier::GetInterface compares a modifier's class ID with this one, so only modifiers carrying
// it hand out the skin export interface.
const Class_ID PHYSIQUE_CLASS_ID(0x00000100, 0x00000000);

// The caller owns the returned vertex and frees it with ReleaseVertexInterface; it points into the
// context's vertex list, so that list must outlive it. The blended flag alone picks blended or
// rigid.
PhysiqueVertex* PhysiqueContext::GetVertexInterface(int i) {
  if (i < 0 || static_cast<size_t>(i) >= vertices_->size()) return nullptr;
  const SkinVertexData& data = (*vertices_)[static_cast<size_t>(i)];
  if (!data.present) return nullptr;
  if (data.blended) return new PhysiqueBlendedVertex(&data);
  return new PhysiqueRigidVertex(&data);
}

// The node is ignored, so every context reads the same vertex list.
PhysiqueContext* PhysiqueExport::GetContextInterface(SceneNode*) {
  if (!hasContext_) return nullptr;
  return new PhysiqueContext(vertices_);
}

// Each call allocates a new export that points at this modifier's skin list, so the modifier must
// outlive it.
void* Modifier::GetInterface(uint32_t id) {
  if (id != I_PHYEXPORT || classId != PHYSIQUE_CLASS_ID || !hasExportInterface) return nullptr;
  return new PhysiqueExport(&skin, hasContext);
}

void Modifier::ReleaseInterface(uint32_t id, void* iface) {
  if (id == I_PHYEXPORT) delete static_cast<PhysiqueExport*>(iface);
}

}  // namespace host
