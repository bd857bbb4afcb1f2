// The host's triangle mesh: vertices, faces with smoothing bits and material
// IDs, texture faces and vertices, and the normals that buildNormals derives
// from the smoothing groups.
#ifndef EXPORTER_HOST_HOST_MESH_H_
#define EXPORTER_HOST_HOST_MESH_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "exporter/host/host_math.h"

namespace host {

struct Face {
  uint32_t v[3] = {0, 0, 0};
  uint32_t smGroup = 0;  // smoothing bits; 0 means a flat face
  uint32_t flags = 0;    // the material ID lives in the high 16 bits

  uint32_t MaterialId() const { return flags >> 16; }
  void SetMaterialId(uint32_t id) { flags = (flags & 0xFFFFu) | (id << 16); }
};

struct TVFace {
  uint32_t t[3] = {0, 0, 0};
};

// One normal of a render vertex with the smoothing bits it was built from.
struct RNormal {
  Point3 normal;
  uint32_t smGroup = 0;
};

// The normals of one vertex: the low 8 bits of rFlags count them; one normal
// lives in rn, several in the list ern.
struct RVertex {
  uint32_t rFlags = 0;
  RNormal rn;
  std::vector<RNormal> ern;
  int NormalCount() const { return static_cast<int>(rFlags & 0xFF); }
};

class Mesh {
 public:
  std::vector<Point3> verts;
  std::vector<Face> faces;
  std::vector<Point3> tVerts;  // u, v, w
  std::vector<TVFace> tvFaces;

  int NumVerts() const { return static_cast<int>(verts.size()); }
  int NumFaces() const { return static_cast<int>(faces.size()); }
  int NumTVerts() const { return static_cast<int>(tVerts.size()); }

  // Builds the face normals and, per vertex, one normal per group of
  // smoothing-connected faces around it.
  void buildNormals();

  const Point3& FaceNormal(int f) const { return faceNormals_[f]; }
  const RVertex& RenderVertex(int v) const { return rVerts_[v]; }

 private:
  std::vector<Point3> faceNormals_;
  std::vector<RVertex> rVerts_;
};

}  // namespace host

#endif  // EXPORTER_HOST_HOST_MESH_H_
