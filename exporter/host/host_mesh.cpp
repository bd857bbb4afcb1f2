// Normal building of the host mesh. Around each vertex the smoothed faces are
// merged into groups whose smoothing bits overlap (transitively); each group
// gives one normal, the normalised sum of its faces' normals.
#include "exporter/host/host_mesh.h"

#include <cstddef>

namespace host {

void Mesh::buildNormals() {
  faceNormals_.assign(faces.size(), Point3());
  for (size_t f = 0; f < faces.size(); ++f) {
    const Face& face = faces[f];
    if (face.v[0] >= verts.size() || face.v[1] >= verts.size() || face.v[2] >= verts.size())
      continue;
    const Point3& a = verts[face.v[0]];
    faceNormals_[f] = Normalize(CrossProd(verts[face.v[1]] - a, verts[face.v[2]] - a));
  }

  std::vector<std::vector<RNormal>> groups(verts.size());
  for (size_t f = 0; f < faces.size(); ++f) {
    const Face& face = faces[f];
    if (face.smGroup == 0) continue;
    for (uint32_t v : face.v) {
      if (v >= verts.size()) continue;
      groups[v].push_back({faceNormals_[f], face.smGroup});
    }
  }

  rVerts_.assign(verts.size(), RVertex());
  for (size_t v = 0; v < verts.size(); ++v) {
    std::vector<RNormal>& list = groups[v];
    // Merge entries sharing a smoothing bit until no two entries share one.
    bool merged = true;
    while (merged) {
      merged = false;
      for (size_t i = 0; i < list.size() && !merged; ++i) {
        for (size_t j = i + 1; j < list.size(); ++j) {
          if ((list[i].smGroup & list[j].smGroup) == 0) continue;
          list[i].normal = list[i].normal + list[j].normal;
          list[i].smGroup |= list[j].smGroup;
          list.erase(list.begin() + static_cast<long>(j));
          merged = true;
          break;
        }
      }
    }
    for (RNormal& n : list) n.normal = Normalize(n.normal);
    RVertex& rv = rVerts_[v];
    rv.rFlags = static_cast<uint32_t>(list.size()) & 0xFF;
    if (list.size() == 1) {
      rv.rn = list[0];
    } else {
      rv.ern = list;
    }
  }
}

}  // namespace host
