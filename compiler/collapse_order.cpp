// Edge-collapse order of one mesh.
//
// Every vertex keeps its neighbours and faces in the order in which they
// were added, because that order breaks ties between equal costs. All list
// work is local to the collapsed vertex and its neighbours; the global
// choices use cached border flags and three heaps instead of scanning the
// vertex list:
//   - isolated: vertices without neighbours, by index;
//   - preferred: vertices off the border whose cost is not the fold marker,
//     by (cost, index);
//   - all: every vertex with a target, by (cost, index).
// A vertex's cost and border flag can only change when it was a neighbour of
// the collapsed vertex, so refreshing those neighbours keeps the caches
// exact. Heap entries carry a stamp; an entry whose stamp is no longer the
// vertex's own, or whose vertex is gone, is dropped when it reaches the top.
#include "compiler/collapse_order.h"

#include <algorithm>
#include <functional>
#include <queue>

#include "compiler/console.h"

namespace {

constexpr float kIsolatedCost = -0.01f;      // a vertex without neighbours
constexpr float kNoCollapseCost = 1000000.0f;  // start of the cheapest search
constexpr float kFoldCost = 999999.0f;       // the collapse folds a face over
constexpr float kBorderPenalty = 100000.0f;  // every collapse of a border vertex
constexpr float kFoldDot = -0.2f;            // face normals further apart fold
constexpr float kCurvatureScale = 0.5f;

struct LodVertex {
  Vec3 position;
  std::vector<int32_t> neighbours;  // insertion order, no duplicates
  std::vector<int32_t> faces;       // insertion order
  float cost = 0;
  int32_t target = -1;
  uint32_t stamp = 0;
  bool border = false;
  bool live = true;
};

struct LodTriangle {
  int32_t corners[3];
  Vec3 normal;
};

struct Candidate {
  float cost;
  int32_t vertex;
  uint32_t stamp;
};

// Heap order: the top is the lowest cost, the lowest index among equals.
struct ComesLater {
  bool operator()(const Candidate& a, const Candidate& b) const {
    if (a.cost != b.cost) return a.cost > b.cost;
    return a.vertex > b.vertex;
  }
};

using CandidateHeap = std::priority_queue<Candidate, std::vector<Candidate>, ComesLater>;

struct LodMesh {
  std::vector<LodVertex> vertices;
  std::vector<LodTriangle> triangles;
  std::priority_queue<int32_t, std::vector<int32_t>, std::greater<int32_t>> isolated;
  CandidateHeap preferred;
  CandidateHeap all;
  int32_t liveCount = 0;
  int32_t marker = -1;
  std::vector<int32_t> formerNeighbours;  // scratch of CollapseVertex
  std::vector<int32_t> sides;             // scratch of EdgeCollapseCost
};

bool HasCorner(const LodTriangle& t, int32_t v) {
  return t.corners[0] == v || t.corners[1] == v || t.corners[2] == v;
}

Vec3 FaceNormal(const LodMesh& mesh, const LodTriangle& t) {
  const Vec3& p0 = mesh.vertices[t.corners[0]].position;
  const Vec3& p1 = mesh.vertices[t.corners[1]].position;
  const Vec3& p2 = mesh.vertices[t.corners[2]].position;
  Vec3 n = Cross(Subtract(p1, p0), Subtract(p2, p1));
  float length = VectorLength(n);
  if (length != 0.0f) n = {n.x / length, n.y / length, n.z / length};
  return n;
}

void AppendNeighbour(LodVertex& a, int32_t b) {
  if (std::find(a.neighbours.begin(), a.neighbours.end(), b) == a.neighbours.end()) {
    a.neighbours.push_back(b);
  }
}

void DropNeighbour(LodVertex& a, int32_t b) {
  auto it = std::find(a.neighbours.begin(), a.neighbours.end(), b);
  if (it != a.neighbours.end()) a.neighbours.erase(it);
}

void DropFace(LodVertex& a, int32_t face) {
  auto it = std::find(a.faces.begin(), a.faces.end(), face);
  if (it != a.faces.end()) a.faces.erase(it);
}

bool ShareFace(const LodMesh& mesh, int32_t a, int32_t b) {
  for (int32_t f : mesh.vertices[a].faces) {
    if (HasCorner(mesh.triangles[f], b)) return true;
  }
  return false;
}

// Each corner takes the other two as neighbours, in corner order.
void LinkCorners(LodMesh& mesh, const LodTriangle& t) {
  static constexpr int kOthers[3][2] = {{1, 2}, {0, 2}, {0, 1}};
  for (int k = 0; k < 3; ++k) {
    LodVertex& corner = mesh.vertices[t.corners[k]];
    AppendNeighbour(corner, t.corners[kOthers[k][0]]);
    AppendNeighbour(corner, t.corners[kOthers[k][1]]);
  }
}

// True when some edge of u belongs to exactly one of u's faces.
bool IsBorderVertex(const LodMesh& mesh, int32_t u) {
  const LodVertex& vertex = mesh.vertices[u];
  for (int32_t f : vertex.faces) {
    for (int32_t q : mesh.triangles[f].corners) {
      if (q == u) continue;
      int count = 0;
      for (int32_t g : vertex.faces) count += HasCorner(mesh.triangles[g], q);
      if (count == 1) return true;
    }
  }
  return false;
}

// Cost of moving u onto its neighbour v: the edge length weighted by how far
// u's faces turn from the faces the collapse removes, or the fold marker.
float EdgeCollapseCost(LodMesh& mesh, int32_t u, int32_t v) {
  const LodVertex& from = mesh.vertices[u];
  float length = VectorLength(Subtract(mesh.vertices[v].position, from.position));
  mesh.sides.clear();
  for (int32_t f : from.faces) {
    if (HasCorner(mesh.triangles[f], v)) mesh.sides.push_back(f);
  }
  float curvature = 0.0f;
  for (int32_t f : from.faces) {
    float m = 1.0f;
    for (int32_t s : mesh.sides) {
      float d = Dot(mesh.triangles[f].normal, mesh.triangles[s].normal);
      if (!(d >= kFoldDot)) return kFoldCost;  // below the limit, or not a number
      m = std::min(m, (1.0f - d) * kCurvatureScale);
    }
    curvature = std::max(curvature, m);
  }
  return (from.border ? kBorderPenalty : 0.0f) + curvature * length;
}

// The cheapest collapse of v, the earlier neighbour among equal costs. When
// every collapse costs 1000000 or more (or is not a number) the vertex still
// collapses onto its first neighbour, so that no vertex leaves with faces.
void ComputeVertexCost(LodMesh& mesh, int32_t v) {
  LodVertex& vertex = mesh.vertices[v];
  vertex.target = -1;
  if (vertex.neighbours.empty()) {
    vertex.cost = kIsolatedCost;
    return;
  }
  vertex.cost = kNoCollapseCost;
  for (int32_t w : vertex.neighbours) {
    float c = EdgeCollapseCost(mesh, v, w);
    if (c < vertex.cost) {
      vertex.cost = c;
      vertex.target = w;
    }
  }
  if (vertex.target < 0) vertex.target = vertex.neighbours[0];
}

// Refreshes v's border flag and cost and files it in the heaps.
void UpdateVertex(LodMesh& mesh, int32_t v) {
  LodVertex& vertex = mesh.vertices[v];
  vertex.border = IsBorderVertex(mesh, v);
  ComputeVertexCost(mesh, v);
  ++vertex.stamp;
  if (vertex.target < 0) {
    mesh.isolated.push(v);
    return;
  }
  Candidate entry{vertex.cost, v, vertex.stamp};
  mesh.all.push(entry);
  if (!vertex.border && vertex.cost != kFoldCost) mesh.preferred.push(entry);
}

bool IsCurrent(const LodMesh& mesh, const Candidate& c) {
  const LodVertex& vertex = mesh.vertices[c.vertex];
  return vertex.live && vertex.stamp == c.stamp;
}

int32_t TopOf(const LodMesh& mesh, CandidateHeap& heap) {
  while (!heap.empty() && !IsCurrent(mesh, heap.top())) heap.pop();
  return heap.empty() ? -1 : heap.top().vertex;
}

// The next vertex to remove: the first one without neighbours; else the
// cheapest one off the border whose collapse folds nothing; else, after
// noting the vertex count as the minimum resolution, the cheapest of all.
int32_t SelectNextVertex(LodMesh& mesh) {
  while (!mesh.isolated.empty()) {
    int32_t v = mesh.isolated.top();
    mesh.isolated.pop();
    if (mesh.vertices[v].live) return v;
  }
  int32_t best = TopOf(mesh, mesh.preferred);
  if (best >= 0) return best;
  if (mesh.marker == -1) mesh.marker = mesh.liveCount;
  return TopOf(mesh, mesh.all);
}

// Takes a face out of the mesh; corners left without a shared face stop
// being neighbours.
void DeleteTriangle(LodMesh& mesh, int32_t face) {
  const LodTriangle& t = mesh.triangles[face];
  for (int32_t c : t.corners) DropFace(mesh.vertices[c], face);
  for (int k = 0; k < 3; ++k) {
    int32_t a = t.corners[k];
    int32_t b = t.corners[(k + 1) % 3];
    if (!ShareFace(mesh, a, b)) {
      DropNeighbour(mesh.vertices[a], b);
      DropNeighbour(mesh.vertices[b], a);
    }
  }
}

void RemoveVertex(LodMesh& mesh, int32_t u) {
  LodVertex& vertex = mesh.vertices[u];
  while (!vertex.neighbours.empty()) {
    int32_t first = vertex.neighbours.front();
    DropNeighbour(mesh.vertices[first], u);
    vertex.neighbours.erase(vertex.neighbours.begin());
  }
  vertex.live = false;
  --mesh.liveCount;
}

// Removes u by moving it onto v (or plainly when v is -1): the faces on the
// edge u-v go, the other faces of u pass to v, and u's former neighbours get
// fresh costs.
void CollapseVertex(LodMesh& mesh, int32_t u, int32_t v) {
  if (v < 0) {
    RemoveVertex(mesh, u);
    return;
  }
  mesh.formerNeighbours = mesh.vertices[u].neighbours;

  std::vector<int32_t>& faces = mesh.vertices[u].faces;
  for (size_t i = faces.size(); i-- > 0;) {
    if (HasCorner(mesh.triangles[faces[i]], v)) DeleteTriangle(mesh, faces[i]);
  }

  while (!mesh.vertices[u].faces.empty()) {
    int32_t face = mesh.vertices[u].faces.back();
    mesh.vertices[u].faces.pop_back();
    LodTriangle& t = mesh.triangles[face];
    for (int32_t& c : t.corners) {
      if (c == u) c = v;
    }
    mesh.vertices[v].faces.push_back(face);
    for (int32_t c : t.corners) {
      if (!ShareFace(mesh, u, c)) {
        DropNeighbour(mesh.vertices[u], c);
        DropNeighbour(mesh.vertices[c], u);
      }
    }
    LinkCorners(mesh, t);
    t.normal = FaceNormal(mesh, t);
  }

  RemoveVertex(mesh, u);
  for (int32_t w : mesh.formerNeighbours) UpdateVertex(mesh, w);
}

}  // namespace

CollapseResult ComputeCollapseOrder(const std::vector<Vec3>& positions,
                                    const std::vector<std::array<int32_t, 3>>& triangles) {
  const int32_t n = static_cast<int32_t>(positions.size());
  LodMesh mesh;
  mesh.vertices.resize(n);
  for (int32_t i = 0; i < n; ++i) mesh.vertices[i].position = positions[i];
  mesh.liveCount = n;

  mesh.triangles.reserve(triangles.size());
  for (size_t i = 0; i < triangles.size(); ++i) {
    const std::array<int32_t, 3>& corners = triangles[i];
    for (int32_t c : corners) {
      if (c < 0 || c >= n) {
        Fatal("Collapse map: triangle %d has corner %d outside 0..%d\n", static_cast<int>(i), c, n - 1);
      }
    }
    if (corners[0] == corners[1] || corners[1] == corners[2] || corners[0] == corners[2]) continue;
    LodTriangle t{{corners[0], corners[1], corners[2]}, Vec3{}};
    t.normal = FaceNormal(mesh, t);
    int32_t face = static_cast<int32_t>(mesh.triangles.size());
    mesh.triangles.push_back(t);
    for (int32_t c : corners) mesh.vertices[c].faces.push_back(face);
    LinkCorners(mesh, t);
  }
  for (int32_t i = 0; i < n; ++i) UpdateVertex(mesh, i);

  CollapseResult result;
  result.permutation.assign(n, 0);
  result.collapseMap.assign(n, 0);
  for (int32_t a = n; a > 0; --a) {
    int32_t u = SelectNextVertex(mesh);
    int32_t target = mesh.vertices[u].target;
    result.permutation[u] = a - 1;
    result.collapseMap[a - 1] = target;
    CollapseVertex(mesh, u, target);
  }
  for (int32_t& entry : result.collapseMap) {
    entry = entry < 0 ? 0 : result.permutation[entry];
  }
  result.minResolution = mesh.marker < 0 ? 0 : mesh.marker;
  return result;
}
