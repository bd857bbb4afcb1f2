// The straightforward collapse order, kept as the executable reference for
// ComputeCollapseOrder: plain lists of vertex and triangle records searched
// linearly, the border test evaluated afresh wherever it is asked, every
// choice a scan of the whole vertex list. Quadratic or worse; tests and
// benchmarks only. It makes the same two choices as the real form: triangles
// with a repeated corner take no part, and a vertex whose collapses all cost
// 1000000 or more goes onto its first neighbour.
#ifndef TESTS_COLLAPSE_REFERENCE_H_
#define TESTS_COLLAPSE_REFERENCE_H_

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "common/vec_math.h"
#include "compiler/lod/collapse_order.h"

namespace collapse_reference {

using common::Vec3;
using corvask::CollapseResult;

struct LodTriangle;

// One input vertex: index is its place in the input array, neighbours lists once each vertex
// sharing a live triangle with it, and faces holds its live triangles. cost and target hold the
// cheapest collapse ComputeVertexCost found; target is null for a vertex that had no neighbours.
struct LodVertex {
  Vec3 position;
  int32_t index = 0;
  std::vector<LodVertex*> neighbours;
  std::vector<LodTriangle*> faces;
  float cost = 0;
  LodVertex* target = nullptr;
};

struct LodTriangle {
  LodVertex* corners[3] = {};
  Vec3 normal;
};

// The stores own every record, so pointers stay valid after a vertex or triangle leaves the live
// lists. marker stays -1 until SelectNextVertex first has to take a border or folding vertex; it
// then holds how many vertices were live, and becomes minResolution.
struct LodMesh {
  std::vector<std::unique_ptr<LodVertex>> vertexStore;
  std::vector<std::unique_ptr<LodTriangle>> triangleStore;
  std::vector<LodVertex*> vertexList;      // live vertices, creation order
  std::vector<LodTriangle*> triangleList;  // live triangles
  int32_t marker = -1;
};

template <typename T>
bool Contains(const std::vector<T*>& list, const T* item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

template <typename T>
void RemoveFrom(std::vector<T*>& list, const T* item) {
  auto it = std::find(list.begin(), list.end(), item);
  if (it != list.end()) list.erase(it);
}

inline void AddUnique(std::vector<LodVertex*>& list, LodVertex* item) {
  if (!Contains(list, item)) list.push_back(item);
}

inline bool HasCorner(const LodTriangle* t, const LodVertex* v) {
  return t->corners[0] == v || t->corners[1] == v || t->corners[2] == v;
}

inline bool ShareFace(const LodVertex* a, const LodVertex* b) {
  for (LodTriangle* f : a->faces) {
    if (HasCorner(f, b)) return true;
  }
  return false;
}

// (p1 - p0) x (p2 - p1) equals (p1 - p0) x (p2 - p0), so counter-clockwise corners give the
// right-hand normal; a zero-length result is kept as the zero vector instead of being divided.
inline void ComputeNormal(LodTriangle* t) {
  const Vec3& p0 = t->corners[0]->position;
  const Vec3& p1 = t->corners[1]->position;
  const Vec3& p2 = t->corners[2]->position;
  Vec3 n = Cross(Subtract(p1, p0), Subtract(p2, p1));
  float length = VectorLength(n);
  if (length != 0.0f) n = {n.x / length, n.y / length, n.z / length};
  t->normal = n;
}

inline void LinkCorners(LodTriangle* t) {
  LodVertex** c = t->corners;
  AddUnique(c[0]->neighbours, c[1]);
  AddUnique(c[0]->neighbours, c[2]);
  AddUnique(c[1]->neighbours, c[0]);
  AddUnique(c[1]->neighbours, c[2]);
  AddUnique(c[2]->neighbours, c[0]);
  AddUnique(c[2]->neighbours, c[1]);
}

// u is on a border when some other corner q of its faces appears in exactly one of them, so the
// edge u-q has a single triangle. Example: on a 2 x 2 grid vertex 0 has only face {0, 2, 1}, so q
// = 2 counts 1.
inline bool IsBorderVertex(const LodVertex* u) {
  for (LodTriangle* f : u->faces) {
    for (LodVertex* q : f->corners) {
      if (q == u) continue;
      int count = 0;
      for (LodTriangle* g : u->faces) {
        if (HasCorner(g, q)) ++count;
      }
      if (count == 1) return true;
    }
  }
  return false;
}

// Cost of moving u onto v is edge length times curvature. For each face of u, m is (1 - d) / 2
// against the nearest normal among sides, the faces that would vanish, and curvature is the
// largest m. Example: faces at a right angle give d = 0 and m = 0.5, so an edge of length 2 costs
// 1.
inline float EdgeCollapseCost(LodVertex* u, LodVertex* v) {
  float length = VectorLength(Subtract(v->position, u->position));
  std::vector<LodTriangle*> sides;
  for (LodTriangle* f : u->faces) {
    if (HasCorner(f, v)) sides.push_back(f);
  }
  float curvature = 0.0f;
  for (LodTriangle* f : u->faces) {
    float m = 1.0f;
    for (LodTriangle* s : sides) {
      float d = Dot(f->normal, s->normal);
      // d != d catches a NaN dot product. That, or a fold with normals more than about 101 degrees
      // apart, gives 999999, a cost that SelectNextVertex's first search skips.
      if (d < -0.2f || d != d) return 999999.0f;
      m = std::min(m, (1.0f - d) * 0.5f);
    }
    curvature = std::max(curvature, m);
  }
  return (IsBorderVertex(u) ? 100000.0f : 0.0f) + curvature * length;
}

// Starts at 1000000 and keeps only strictly cheaper neighbours, so ties go to the earlier
// neighbour. When none is cheaper, the vertex still goes onto neighbours[0] at cost 1000000. An
// isolated vertex gets cost -0.01 and no target.
inline void ComputeVertexCost(LodVertex* v) {
  if (v->neighbours.empty()) {
    v->target = nullptr;
    v->cost = -0.01f;
    return;
  }
  v->cost = 1000000.0f;
  v->target = nullptr;
  for (LodVertex* w : v->neighbours) {
    float c = EdgeCollapseCost(v, w);
    if (c < v->cost) {
      v->cost = c;
      v->target = w;
    }
  }
  if (!v->target) v->target = v->neighbours[0];
}

// Order of choice: first the earliest vertex with no target, then the cheapest vertex that is
// neither on a border nor at cost 999999, with the earliest winning ties. Only when none of these
// qualifies is every live vertex considered.
inline LodVertex* SelectNextVertex(LodMesh& mesh) {
  for (LodVertex* v : mesh.vertexList) {
    if (!v->target) return v;
  }
  LodVertex* best = nullptr;
  for (LodVertex* v : mesh.vertexList) {
    if (IsBorderVertex(v) || v->cost == 999999.0f) continue;
    if (!best || v->cost < best->cost) best = v;
  }
  if (best) return best;
  if (mesh.marker == -1) mesh.marker = static_cast<int32_t>(mesh.vertexList.size());
  for (LodVertex* v : mesh.vertexList) {
    if (!best || v->cost < best->cost) best = v;
  }
  return best;
}

// The record stays in triangleStore. t is dropped from the corners' faces before the edge test so
// it no longer counts; a link goes only when no other face of a still has b.
inline void DeleteTriangle(LodMesh& mesh, LodTriangle* t) {
  RemoveFrom(mesh.triangleList, t);
  for (LodVertex* c : t->corners) RemoveFrom(c->faces, t);
  for (int k = 0; k < 3; ++k) {
    LodVertex* a = t->corners[k];
    LodVertex* b = t->corners[(k + 1) % 3];
    if (!ShareFace(a, b)) {
      RemoveFrom(a->neighbours, b);
      RemoveFrom(b->neighbours, a);
    }
  }
}

inline void RemoveVertex(LodMesh& mesh, LodVertex* u) {
  while (!u->neighbours.empty()) {
    LodVertex* first = u->neighbours[0];
    RemoveFrom(first->neighbours, u);
    RemoveFrom(u->neighbours, first);
  }
  RemoveFrom(mesh.vertexList, u);
}

inline void CollapseVertex(LodMesh& mesh, LodVertex* u, LodVertex* v) {
  if (!v) {
    RemoveVertex(mesh, u);
    return;
  }
  std::vector<LodVertex*> tmp = u->neighbours;
  // Runs backwards because DeleteTriangle erases from u->faces. This pass deletes the faces
  // holding both u and v. The next pass moves each remaining face onto v, drops u's links to
  // corners it no longer shares a face with, and links v to the rest. tmp keeps the old
  // neighbours, v among them, for the recomputation at the end.
  for (size_t i = u->faces.size(); i-- > 0;) {
    if (HasCorner(u->faces[i], v)) DeleteTriangle(mesh, u->faces[i]);
  }
  for (size_t i = u->faces.size(); i-- > 0;) {
    LodTriangle* t = u->faces[i];
    for (LodVertex*& c : t->corners) {
      if (c == u) c = v;
    }
    RemoveFrom(u->faces, t);
    v->faces.push_back(t);
    for (LodVertex* c : t->corners) {
      if (!ShareFace(u, c)) {
        RemoveFrom(u->neighbours, c);
        RemoveFrom(c->neighbours, u);
      }
    }
    LinkCorners(t);
    ComputeNormal(t);
  }
  RemoveVertex(mesh, u);
  for (LodVertex* w : tmp) ComputeVertexCost(w);
}

// Corner indices must lie in [0, n); they are not checked. Each of the n steps removes one vertex,
// and the one removed with a vertices left takes slot a - 1. collapseMap first holds the target's
// input index and is then rewritten to that target's slot; no target becomes 0. Example: n = 3,
// input 2 is removed first onto input 0, which is removed second, giving permutation[2] = 2,
// permutation[0] = 1 and collapseMap[2] = 1.
inline CollapseResult ComputeCollapseOrder(const std::vector<Vec3>& positions,
                                           const std::vector<std::array<int32_t, 3>>& triangles) {
  LodMesh mesh;
  const int32_t n = static_cast<int32_t>(positions.size());
  for (int32_t i = 0; i < n; ++i) {
    mesh.vertexStore.push_back(std::make_unique<LodVertex>());
    LodVertex* v = mesh.vertexStore.back().get();
    v->position = positions[i];
    v->index = i;
    mesh.vertexList.push_back(v);
  }
  for (const std::array<int32_t, 3>& corners : triangles) {
    if (corners[0] == corners[1] || corners[1] == corners[2] || corners[0] == corners[2]) continue;
    mesh.triangleStore.push_back(std::make_unique<LodTriangle>());
    LodTriangle* t = mesh.triangleStore.back().get();
    for (int k = 0; k < 3; ++k) t->corners[k] = mesh.vertexList[corners[k]];
    ComputeNormal(t);
    mesh.triangleList.push_back(t);
    for (LodVertex* c : t->corners) c->faces.push_back(t);
    LinkCorners(t);
  }
  for (LodVertex* v : mesh.vertexList) ComputeVertexCost(v);

  CollapseResult result;
  result.permutation.assign(n, 0);
  result.collapseMap.assign(n, 0);
  for (int32_t a = n; a > 0; --a) {
    LodVertex* u = SelectNextVertex(mesh);
    result.permutation[u->index] = a - 1;
    result.collapseMap[a - 1] = u->target ? u->target->index : -1;
    CollapseVertex(mesh, u, u->target);
  }
  for (int32_t& entry : result.collapseMap) {
    entry = entry < 0 ? 0 : result.permutation[entry];
  }
  result.minResolution = mesh.marker < 0 ? 0 : mesh.marker;
  return result;
}

}  // namespace collapse_reference

#endif  // TESTS_COLLAPSE_REFERENCE_H_
