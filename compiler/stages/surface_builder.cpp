#include "compiler/stages/surface_builder.h"

#include <vector>

#include "compiler/console.h"

namespace corvask {

namespace {

bool IsLeftOut(const SkeletalModel& model, const Triangle& triangle) {
  for (const TriangleCorner& corner : triangle.corners) {
    size_t v = static_cast<size_t>(corner.vertexIndex);
    if (v < model.invalidVertexMarks.size() && model.invalidVertexMarks[v]) return true;
  }
  return false;
}

// Finds surface vertices by their model vertex: the copies of one model
// vertex are chained in the order they were made, so the first match on the
// chain is the first match in the surface's vertex list.
struct CopyIndex {
  std::vector<int> first;  // per model vertex: its first copy, or -1
  std::vector<int> last;   // per model vertex: its latest copy
  std::vector<int> next;   // per surface vertex: the next copy of its source

  void Reset(int numModelVertices) {
    first.assign(numModelVertices, -1);
    last.assign(numModelVertices, -1);
    next.clear();
  }
};

int FindOrAddVertex(const SkeletalModel& model, Surface& surface, CopyIndex& index,
                    const TriangleCorner& corner) {
  const int source = corner.vertexIndex;
  for (int v = index.first[source]; v >= 0; v = index.next[v]) {
    const SkinVertex& copy = surface.vertices[v];
    if (copy.texCoord[0] == corner.texCoord[0] && copy.texCoord[1] == corner.texCoord[1]) return v;
  }
  if (surface.numVertices >= MAX_SURFACE_VERTICES) {
    Fatal("Exceeded %d vertices on surface '%s'\n", MAX_SURFACE_VERTICES, surface.name);
  }
  SkinVertex copy = model.vertices[source];
  copy.sourceIndex = source;
  copy.texCoord[0] = corner.texCoord[0];
  copy.texCoord[1] = corner.texCoord[1];
  surface.vertices.push_back(copy);
  const int added = surface.numVertices++;
  index.next.push_back(-1);
  if (index.first[source] < 0) {
    index.first[source] = added;
  } else {
    index.next[index.last[source]] = added;
  }
  index.last[source] = added;
  return added;
}

}  // namespace

void BuildSurfaces(SkeletalModel& model) {
  std::vector<uint8_t> leftOut(model.triangles.size());
  for (size_t t = 0; t < model.triangles.size(); ++t)
    leftOut[t] = IsLeftOut(model, model.triangles[t]);

  CopyIndex index;
  for (Surface& surface : model.surfaces) {
    surface.numTriangles = 0;
    surface.numVertices = 0;
    surface.triangles.clear();
    surface.vertices.clear();
    index.Reset(model.numVertices);
    for (size_t t = 0; t < model.triangles.size(); ++t) {
      const Triangle& triangle = model.triangles[t];
      if (leftOut[t] || triangle.materialNumber != surface.materialNumber) continue;
      if (surface.numTriangles >= MAX_SURFACE_TRIANGLES) {
        Fatal("Exceeded %d triangles on surface '%s'\n", MAX_SURFACE_TRIANGLES, surface.name);
      }
      std::array<int32_t, 3> corners;
      for (int k = 0; k < 3; ++k) {
        corners[k] = FindOrAddVertex(model, surface, index, triangle.corners[k]);
      }
      surface.triangles.push_back(corners);
      ++surface.numTriangles;
    }
    surface.minLodVertices = surface.numVertices;
    surface.collapseMap.resize(surface.numVertices);
    for (int k = 0; k < surface.numVertices; ++k) surface.collapseMap[k] = k;
  }
  std::vector<Triangle>().swap(model.triangles);
}

void ListSurfaces(const SkeletalModel& model) {
  for (const Surface& surface : model.surfaces) {
    if (surface.numTriangles > 0) Verbose("%s(%d):\n", surface.name, surface.materialNumber);
  }
}

}  // namespace corvask
