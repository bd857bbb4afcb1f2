// Mesh conversion: one scene node's mesh becomes an export object, its
// vertices weighted offsets in their bones' frames (from the skin modifier,
// or rigidly bound to the node itself), its faces corners with texture
// coordinates and a material ID.
#include <algorithm>

#include "exporter/export_error.h"
#include "exporter/scene_callbacks.h"
#include "exporter/skel_exporter.h"

namespace tavlin {

using namespace host;

namespace {

// Copies a point's three coordinates into a plain float array in x, y, z order.
void Store(float out[3], const Point3& p) {
  out[0] = p.x;
  out[1] = p.y;
  out[2] = p.z;
}

// The lengths of a bone's axes: the scale its offsets carry.
Point3 BoneScale(SceneNode* bone, TimeValue t) {
  Matrix3 tm = bone->GetNodeTM(t);
  return {Length(tm.GetRow(0)), Length(tm.GetRow(1)), Length(tm.GetRow(2))};
}

// Fills one weight from a bone and an offset in that bone's frame, multiplying the offset by the
// bone's axis lengths at the current time. For a bone stretched to length 2 along x, offset (1,
// 0.5, 0) is stored as (2, 0.5, 0).
void SetWeight(SkelExporter* exporter, ExportWeight* weight, SceneNode* bone, const Point3& offset,
               float value) {
  weight->bone = exporter->FindBoneIndex(bone);
  if (weight->bone == -1) ExportError("Found vertex attached to unused bone!");
  Point3 s = BoneScale(bone, exporter->ip->GetTime());
  Store(weight->offset, Point3(offset.x * s.x, offset.y * s.y, offset.z * s.z));
  weight->weight = value;
}

}  // namespace

// Always returns TREE_CONTINUE, so the walk visits every node, and each visible, exportable node
// whose name matches without regard to case is converted, not just the first.
int ConvertObjectEnumProc::callback(SceneNode* node) {
  if (node->IsNodeHidden(false)) return TREE_CONTINUE;
  const char* name = node->GetName();
  ObjectState state = node->EvalWorldState(ip_->GetTime());
  if (!IsExportableObject(state.obj, name)) return TREE_CONTINUE;
  if (CompareNoCaseUpper(name, name_.c_str()) != 0) return TREE_CONTINUE;
  exporter_->ConvertObject(state.obj, node, name_.c_str());
  return TREE_CONTINUE;
}

// Also resets hasTexCoords, so nothing from the previous model carries over into the next
// conversion.
void SkelExporter::ClearModelTables() {
  hasTexCoords = false;
  objects.clear();
  vertices.clear();
  faces.clear();
  materials.clear();
  materialObjects.clear();
}

void SkelExporter::ConvertObject(SceneObject* object, SceneNode* node, const char* listName) {
  // Reset first so that an early return leaves neither a mesh nor a skin context from the previous
  // object behind.
  mesh = nullptr;
  physiqueContext = nullptr;
  TimeValue t = ip->GetTime();
  // The triangle object belongs to the object it came from: nothing to free.
  TriObject* tri = object->ConvertToType(t, triObjectClassID);
  if (tri == nullptr) return;
  mesh = &tri->mesh;
  // The normals are built here because the face loop reads them through RenderVertex and
  // FaceNormal.
  mesh->buildNormals();

  ExportObject record;
  record.firstVertex = static_cast<int32_t>(vertices.size());
  record.firstFace = static_cast<int32_t>(faces.size());
  record.name = listName;
  record.numVertices = mesh->NumVerts();
  record.numFaces = mesh->NumFaces();
  // An empty mesh adds no record, and the vertex and face tables are not grown yet.
  if (record.numVertices == 0 || record.numFaces == 0) return;
  hasTexCoords = mesh->NumTVerts() > 0;

  Modifier* modifier = FindPhysiqueModifier(node);
  PhysiqueExport* physique = nullptr;
  if (modifier != nullptr) {
    physique = static_cast<PhysiqueExport*>(modifier->GetInterface(I_PHYEXPORT));
    if (physique != nullptr) {
      PhysiqueContext* context = physique->GetContextInterface(node);
      if (context != nullptr) {
        // Asks for rigid vertices, so that ConvertPhysiqueVertex only meets the rigid-blended and
        // rigid kinds it handles.
        context->ConvertToRigid(true);
        physiqueContext = context;
      }
    }
  }
  // Hands the skin's interfaces back on every way out.
  auto release = [&]() {
    if (physique != nullptr) {
      if (physiqueContext != nullptr) physique->ReleaseContextInterface(physiqueContext);
      modifier->ReleaseInterface(I_PHYEXPORT, physique);
    }
    physiqueContext = nullptr;
  };

  try {
    // The tables are shared by all objects, so this object's vertices start at record.firstVertex.
    // Face corners add that base to mesh-local indices.
    vertices.resize(vertices.size() + static_cast<size_t>(record.numVertices));
    for (int i = 0; i < record.numVertices; ++i) {
      // For example, vertex 50 of 200 reports 0.25.
      progress.SetFraction(static_cast<double>(i) / record.numVertices);
      ExportVertex* vertex = &vertices[static_cast<size_t>(record.firstVertex + i)];
      if (physiqueContext != nullptr) {
        ConvertPhysiqueVertex(vertex, i);
      } else {
        ConvertRigidVertex(node, vertex, i);
      }
      // Lets the interface run, which is how a cancel can arrive during a long mesh; the flag is
      // checked after each vertex and after each face.
      PumpMessages();
      if (exportCancelled) {
        release();
        return;
      }
    }

    faces.resize(faces.size() + static_cast<size_t>(record.numFaces));
    for (int f = 0; f < record.numFaces; ++f) {
      const Face& face = mesh->faces[static_cast<size_t>(f)];
      uint32_t s = face.smGroup;
      for (int k = 0; k < 3; ++k) {
        // A smoothed face takes the render normal of the vertex that shares its smoothing group,
        // and an unsmoothed face takes its flat normal. A vertex used by several faces keeps the
        // normal written by the last of them.
        Point3 normal = s != 0 ? GetVertexNormal(static_cast<int>(face.v[k]), s) : mesh->FaceNormal(f);
        Store(vertices[static_cast<size_t>(record.firstVertex) + face.v[k]].normal, normal);
      }
      ExportFace& out = faces[static_cast<size_t>(record.firstFace + f)];
      for (int k = 0; k < 3; ++k) {
        ExportCorner& corner = out.corners[k];
        // The corners are taken in reverse order (2, 1, 0), which flips the winding of every face.
        corner.vertex = record.firstVertex + static_cast<int32_t>(face.v[2 - k]);
        if (hasTexCoords) {
          const Point3& uv = mesh->tVerts[mesh->tvFaces[static_cast<size_t>(f)].t[2 - k]];
          corner.s = uv.x;
          // The vertical texture coordinate is flipped: uv.y 0.25 becomes t 0.75.
          corner.t = 1.0f - uv.y;
        } else {
          corner.s = corner.t = 0;
        }
      }
      out.materialId = face.MaterialId();
      PumpMessages();
      if (exportCancelled) {
        release();
        return;
      }
    }
  } catch (...) {
    release();
    throw;
  }

  // The record is added only once every vertex and face is done, so a cancelled object leaves no
  // entry in objects.
  objects.push_back(record);
  release();
}

// Only a derived object carries modifiers. The first modifier whose class is PHYSIQUE_CLASS_ID is
// returned.
Modifier* SkelExporter::FindPhysiqueModifier(SceneNode* node) {
  SceneObject* object = node->GetObjectRef();
  if (object == nullptr || object->SuperClassID() != GEN_DERIVOB_CLASS_ID) return nullptr;
  for (int i = 0; i < object->NumModifiers(); ++i) {
    Modifier* modifier = object->GetModifier(i);
    if (modifier->ClassID() == PHYSIQUE_CLASS_ID) return modifier;
  }
  return nullptr;
}

void SkelExporter::ConvertRigidVertex(SceneNode* node, ExportVertex* vertex, int i) {
  vertex->numWeights = 1;
  ExportWeight& weight = vertex->weights[0];
  weight.bone = FindBoneIndex(node);
  if (weight.bone == -1) ExportError("Found vertex attached to unused bone!");
  TimeValue t = ip->GetTime();
  // Object space to world through the object transform, then into the node's own frame, so a rigid
  // vertex is an offset from its node with weight 1.
  Point3 world = mesh->verts[static_cast<size_t>(i)] * node->GetObjTMAfterWSM(t);
  Store(weight.offset, world * Inverse(node->GetNodeTM(t)));
  weight.weight = 1.0f;
}

void SkelExporter::ConvertPhysiqueVertex(ExportVertex* vertex, int i) {
  // Starts at zero weights, so a vertex that the context gives no interface for is left
  // unweighted.
  vertex->numWeights = 0;
  PhysiqueVertex* pv = physiqueContext->GetVertexInterface(i);
  if (pv == nullptr) return;
  try {
    if (pv->GetVertexType() == RIGID_BLENDED_TYPE) {
      auto* blended = static_cast<PhysiqueBlendedVertex*>(pv);
      // Influences beyond MAX_WEIGHTS are dropped, keeping the first ones in the skin's order. The
      // others keep their own weights, which are not renormalised.
      int n = std::min(blended->GetNumberNodes(), MAX_WEIGHTS);
      vertex->numWeights = n;
      for (int j = 0; j < n; ++j) {
        SetWeight(this, &vertex->weights[j], blended->GetNode(j), blended->GetOffsetVector(j),
                  blended->GetWeight(j));
      }
    } else {
      auto* rigid = static_cast<PhysiqueRigidVertex*>(pv);
      vertex->numWeights = 1;
      SetWeight(this, &vertex->weights[0], rigid->GetNode(), rigid->GetOffsetVector(), 1.0f);
    }
  } catch (...) {
    physiqueContext->ReleaseVertexInterface(pv);
    throw;
  }
  physiqueContext->ReleaseVertexInterface(pv);
}

// A vertex with one normal returns it. With several, this returns the first entry whose smoothing
// groups share a bit with the face's: face groups 0b0100 against entries 0b0011 and 0b0110 pick
// the second. If none matches, the first entry is returned.
Point3 SkelExporter::GetVertexNormal(int v, uint32_t smGroup) {
  const RVertex& rv = mesh->RenderVertex(v);
  int count = rv.NormalCount();
  if (count == 1) return rv.rn.normal;
  if (rv.ern.empty()) {
    assert1(__LINE__, __FILE__);
    return rv.rn.normal;
  }
  // Reads no more entries than both the count and the list hold.
  int n = std::min(count, static_cast<int>(rv.ern.size()));
  for (int i = 0; i < n; ++i) {
    if (rv.ern[static_cast<size_t>(i)].smGroup & smGroup) return rv.ern[static_cast<size_t>(i)].normal;
  }
  return rv.ern[0].normal;
}

// Collects each distinct material ID in the order it first appears. The name at the same position
// in materialObjects is the object where that ID first appears.
void SkelExporter::BuildMaterialList() {
  materials.clear();
  materialObjects.clear();
  for (const ExportObject& object : objects) {
    for (int f = 0; f < object.numFaces; ++f) {
      uint32_t id = faces[static_cast<size_t>(object.firstFace + f)].materialId;
      if (std::find(materials.begin(), materials.end(), id) != materials.end()) continue;
      materials.push_back(id);
      materialObjects.push_back(object.name);
    }
  }
}

}  // namespace tavlin
