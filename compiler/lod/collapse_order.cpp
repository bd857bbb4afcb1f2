// Edge-collapse order of one mesh.
//
// Every vertex keeps its neighbours and faces in the order in which they
// were added, because that order breaks ties between equal costs. All list
// work is local to the collapsed vertex and its neighbours. A vertex's cost
// is worked out from its gathered ring (the dot products of all pairs of its
// faces' normals, and the faces on each of its edges), which also gives its
// border flag. The global choices use the cached costs and border flags and
// three heaps instead of scanning the vertex list:
//   - isolated: vertices without neighbours, by index;
//   - preferred: vertices off the border whose cost is not the fold marker,
//     by (cost, index);
//   - all: every vertex with a target, by (cost, index); filled only once
//     the preferred heap has run dry, since it is not needed before.
// A vertex's cost and border flag can only change when it was a neighbour of
// the collapsed vertex, so refreshing those neighbours keeps the caches and
// heaps exact. For the same reason a vertex of many faces can keep, from one
// refresh to the next, each edge's least dot product and the face that gives
// it: a face of the vertex only changes in a collapse that refreshes it.
#include "compiler/lod/collapse_order.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory_resource>
#include <queue>

#include "compiler/console.h"
#include "compiler/lod/arena_list.h"
#include "compiler/lod/cost_heap.h"

namespace corvask {

using namespace common;

namespace {

constexpr float kIsolatedCost = -0.01f;      // a vertex without neighbours
constexpr float kNoCollapseCost = 1000000.0f;  // start of the cheapest search
constexpr float kFoldCost = 999999.0f;       // the collapse folds a face over
constexpr float kBorderPenalty = 100000.0f;  // every collapse of a border vertex
constexpr float kFoldDot = -0.2f;            // face normals further apart fold
constexpr float kCurvatureScale = 0.5f;
constexpr float kFolds = 4.0f;  // as a kept least: the collapse folds (no dot of normals comes near)

// One edge of a vertex: the neighbour at its other end, as the vertex sees
// it.
struct LodEdge {
  int32_t to;         // the neighbour
  int32_t faceCount;  // the vertex's faces that have the neighbour as a corner
  int32_t sides[2];   // those faces while there are one or two of them (one face sits in both)
  float length;       // the distance between the two ends, which never moves
};

// What a vertex of many faces keeps of an edge between refreshes (see
// RefreshManyFaces): the least over the vertex's faces of the larger dot
// with the edge's faces and a face that gives it, or kFolds and a face of a
// folding pair; face -1 when nothing is kept.
struct KeptLeast {
  float least;
  int32_t face;
};

// The lists live in the mesh's arena: a whole mesh allocates a few large
// blocks, and frees them at once. A vertex fills one cache line.
struct alignas(64) LodVertex {
  ArenaList<LodEdge> edges;    // insertion order of the neighbours, no duplicates
  ArenaList<int32_t> faces;    // insertion order
  int32_t singleEdges = 0;     // edges with one face: the vertex is on the border while there are any
  float cost = 0;
  int32_t target = -1;
  bool border = false;
  bool live = true;
  bool staleFaces = false;     // faces holds deleted faces (see DeleteTriangle)
  // Beside the edges while the vertex has many faces, else empty.
  ArenaList<KeptLeast> kept;
};

// Half a cache line, so that a triangle never straddles two.
struct alignas(32) LodTriangle {
  int32_t corners[3];
  Vec3 normal;
  int32_t changed;  // the stamp of the collapse that last moved a corner of it or deleted it
  int32_t place;    // its place among the faces of the vertex ComputeVertexCost gathered last
};

// The neighbourhood of one vertex as its collapse costs need it. Scratch of
// ComputeVertexCost: the arrays only grow, so that a refresh neither
// allocates nor clears.
struct VertexRing {
  size_t faceCapacity = 0;            // padded faces the face arrays hold
  std::vector<float> normals;         // x row, y row, z row: per face its normal
  std::vector<float> dots;            // faces x padded faces: dot of the normals
  std::vector<int32_t> keeps;         // per padded face: all ones while no pair with it folds, else 0
  std::vector<int32_t> changedFaces;  // the vertex's faces the current collapse changed
  std::vector<float> terms;           // per padded face: the larger dot with an edge's faces
};

struct LodMesh {
  explicit LodMesh(size_t arenaBytes) : arena(arenaBytes) {}
  std::pmr::monotonic_buffer_resource arena;  // the vertices' lists; outlives them
  const Vec3* positions = nullptr;  // per vertex, never moves: a collapse keeps the target in place
  std::vector<LodVertex> vertices;
  std::vector<LodTriangle> triangles;
  std::priority_queue<int32_t, std::vector<int32_t>, std::greater<int32_t>> isolated;
  CostHeap preferred;
  CostHeap all;          // filled the first time preferred runs dry
  bool allFiled = false;
  bool lookAhead = false;  // ask for the likely next vertex early (see CollapseVertex)
  int32_t liveCount = 0;
  int32_t marker = -1;
  std::vector<int32_t> formerNeighbours;  // scratch of CollapseVertex
  VertexRing ring;                        // scratch of ComputeVertexCost
  // Per vertex, scratch of CollapseVertex: mark is the stamp of the collapse
  // that last found it a neighbour of the target, slot then the place of
  // the target's edge to it; backMark is the stamp of the collapse that last
  // found its edge to the target, backSlot then the place of that edge.
  struct Marks {
    int32_t mark, slot, backMark, backSlot;
  };
  std::vector<Marks> marks;
  int32_t stamp = 0;
  int32_t removed = -1;  // the vertex the current collapse removed, still in its neighbours' lists
};

// VectorLength(Subtract(b, a)) for the inner loops, inlined: the same
// operations in the same order as the shared helpers, so the same results.
inline float Distance(const Vec3& a, const Vec3& b) {
  Vec3 d{b.x - a.x, b.y - a.y, b.z - a.z};
  float sum = d.x * d.x + d.y * d.y + d.z * d.z;
  return static_cast<float>(std::sqrt(static_cast<double>(sum)));
}

bool HasCorner(const LodTriangle& t, int32_t v) {
  return (t.corners[0] == v) | (t.corners[1] == v) | (t.corners[2] == v);
}

Vec3 FaceNormal(const LodMesh& mesh, const LodTriangle& t) {
  const Vec3& p0 = mesh.positions[t.corners[0]];
  const Vec3& p1 = mesh.positions[t.corners[1]];
  const Vec3& p2 = mesh.positions[t.corners[2]];
  // Cross(Subtract(p1, p0), Subtract(p2, p1)) and its length, inlined: the
  // same operations in the same order as the shared helpers.
  const Vec3 a{p1.x - p0.x, p1.y - p0.y, p1.z - p0.z};
  const Vec3 b{p2.x - p1.x, p2.y - p1.y, p2.z - p1.z};
  Vec3 n{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  const float length = static_cast<float>(std::sqrt(static_cast<double>(n.x * n.x + n.y * n.y + n.z * n.z)));
  if (length != 0.0f) n = {n.x / length, n.y / length, n.z / length};
  return n;
}

// The index of a's edge to b, which must exist.
size_t FindEdge(const LodVertex& a, int32_t b) {
  const LodEdge* edges = a.edges.data();
  size_t k = 0;
  while (edges[k].to != b) {
    ++k;
    assert(k < a.edges.size());
  }
  return k;
}

// Erases list[k], keeping the order of the others: the items after it move
// down one place, the last one first, by a plain loop (the lists are short,
// and a call to move memory costs more than the moves).
template <typename T>
void EraseAt(ArenaList<T>& list, size_t k) {
  assert(k < list.size());
  T* items = list.data();
  const size_t last = list.size() - 1;
  T carry = items[last];
  for (size_t i = last; i-- > k;) std::swap(carry, items[i]);
  list.pop_back();
}

// Adds b as a's last neighbour, with no face on the edge yet.
void PushNeighbour(LodMesh& mesh, int32_t a, int32_t b) {
  LodVertex& vertex = mesh.vertices[a];
  if (!vertex.kept.empty()) Push(mesh.arena, vertex.kept, KeptLeast{0.0f, -1});
  Push(mesh.arena, vertex.edges, LodEdge{b, 0, {-1, -1}, Distance(mesh.positions[a], mesh.positions[b])});
}

// Takes a's edge k out of its list, keeping the order of the others.
void EraseEdge(LodVertex& a, size_t k) {
  assert(k < a.edges.size());
  a.singleEdges -= a.edges[k].faceCount == 1;
  EraseAt(a.edges, k);
  if (!a.kept.empty()) EraseAt(a.kept, k);
}

// Drops what a keeps of its edge k, whose faces have changed.
void ForgetKept(LodVertex& a, size_t k) {
  if (!a.kept.empty()) a.kept[k].face = -1;
}

// Notes a new face of a on its edge e (a face a has just taken); what a
// keeps of the edge is for the caller to forget.
void AddEdgeFace(LodVertex& a, LodEdge& e, int32_t face) {
  if (e.faceCount == 0) e.sides[0] = face;
  e.sides[1] = face;
  a.singleEdges += (e.faceCount == 0) - (e.faceCount == 1);
  ++e.faceCount;
}

// Takes a face off a's edge k, after a has dropped it from its faces. When
// two faces are left of three or more, they are looked up again.
void RemoveEdgeFace(LodMesh& mesh, LodVertex& a, size_t k, int32_t face) {
  assert(k < a.edges.size());
  LodEdge& e = a.edges[k];
  assert(e.faceCount > 0);
  ForgetKept(a, k);
  --e.faceCount;
  a.singleEdges += (e.faceCount == 1) - (e.faceCount == 0);
  if (e.faceCount == 1) {
    const int32_t other = e.sides[0] == face ? e.sides[1] : e.sides[0];
    e.sides[0] = e.sides[1] = other;
  } else if (e.faceCount == 2) {
    int found = 0;
    for (int32_t f : a.faces) {
      if (HasCorner(mesh.triangles[f], e.to)) e.sides[found++] = f;
    }
    assert(found == 2);
  }
}

// Gives every vertex of the starting mesh its empty lists, side by side in
// one block of the arena: room for its edges, then for its faces, two more
// of each than it has faces (faceCounts). The lists grow by Push as any
// other, moving out of the block when full.
void LayOutLists(LodMesh& mesh, const std::vector<int32_t>& faceCounts) {
  assert(faceCounts.size() == mesh.vertices.size());
  static_assert(alignof(LodEdge) == alignof(int32_t), "a vertex's faces end where the next one's edges may start");
  const size_t listed = 3 * mesh.triangles.size() + 2 * faceCounts.size();
  char* block = static_cast<char*>(mesh.arena.allocate(listed * (sizeof(LodEdge) + sizeof(int32_t)), alignof(LodEdge)));
  [[maybe_unused]] const char* end = block + listed * (sizeof(LodEdge) + sizeof(int32_t));
  for (size_t v = 0; v < faceCounts.size(); ++v) {
    LodVertex& vertex = mesh.vertices[v];
    const uint32_t room = static_cast<uint32_t>(faceCounts[v]) + 2;
    vertex.edges.items = reinterpret_cast<LodEdge*>(block);
    vertex.edges.capacity = room;
    block += room * sizeof(LodEdge);
    vertex.faces.items = reinterpret_cast<int32_t*>(block);
    vertex.faces.capacity = room;
    block += room * sizeof(int32_t);
  }
  assert(block == end);
}

// The edges of vertex c of the starting mesh, whose faces are in triangle
// order: the corners of its faces besides c, in the order in which they
// first appear (in triangle order, then corner order), each with the faces it
// shares with c: the first and the last of them as its sides while it has
// one or two. slotOf is scratch per vertex: when x is one of c's neighbours
// already, slotOf[x] is its edge; stale entries from other vertices show by
// pointing past c's edges or at an edge to another vertex. False, with c's
// edges left empty, when they do not fit in the room their list has.
bool LinkVertexInPlace(LodMesh& mesh, int32_t c, uint32_t* slotOf) {
  LodVertex& vertex = mesh.vertices[c];
  assert(vertex.edges.empty());
  const LodTriangle* triangles = mesh.triangles.data();
  const Vec3* positions = mesh.positions;
  const Vec3 p = positions[c];
  LodEdge* edges = vertex.edges.data();
  const uint32_t capacity = vertex.edges.capacity;
  uint32_t count = 0;
  int32_t singles = 0;
  for (int32_t face : vertex.faces) {
    const LodTriangle& t = triangles[face];
    assert(HasCorner(t, c));
    // The corners besides c, in corner order, all three read first so that
    // the picks need no branches: where c sits in a face is no pattern for
    // them to guess.
    const int32_t c0 = t.corners[0], c1 = t.corners[1], c2 = t.corners[2];
    const int32_t others[2] = {c0 == c ? c1 : c0, c2 == c ? c1 : c2};
#pragma GCC unroll 2
    for (int32_t other : others) {
      const uint32_t k = slotOf[other];
      if (k < count && edges[k].to == other) {
        singles -= edges[k].faceCount == 1;
        edges[k].sides[1] = face;
        ++edges[k].faceCount;
        continue;
      }
      if (count == capacity) return false;
      slotOf[other] = count;
      edges[count++] = LodEdge{other, 1, {face, face}, Distance(p, positions[other])};
      ++singles;
    }
  }
  vertex.edges.count = count;
  vertex.singleEdges = singles;
  return true;
}

// Links vertex c of the starting mesh (see LinkVertexInPlace), moving its
// edges to a larger block when it has more neighbours than faces and two
// (faces that share no edge around c): it has at most two per face.
void LinkVertex(LodMesh& mesh, int32_t c, uint32_t* slotOf) {
  if (LinkVertexInPlace(mesh, c, slotOf)) return;
  ArenaList<LodEdge>& edges = mesh.vertices[c].edges;
  Reserve(mesh.arena, edges, 2 * size_t{edges.capacity});
  [[maybe_unused]] const bool linked = LinkVertexInPlace(mesh, c, slotOf);
  assert(linked);
}

void ReserveRing(VertexRing& ring, size_t padded) {
  if (padded > ring.faceCapacity) {
    ring.faceCapacity = std::max(padded, 2 * ring.faceCapacity);
    ring.normals.resize(3 * ring.faceCapacity);
    ring.dots.resize(ring.faceCapacity * ring.faceCapacity);
    ring.keeps.resize(ring.faceCapacity);
    ring.terms.resize(ring.faceCapacity);
  }
}

// Four floats side by side, worked on lane by lane: each lane gets the
// same operations in the same order as plain floats would.
typedef float Lanes __attribute__((vector_size(16)));
typedef int32_t Mask __attribute__((vector_size(16)));
inline Lanes Broadcast(float x) { return Lanes{x, x, x, x}; }
inline Lanes LoadLanes(const float* p) {
  Lanes l;
  std::memcpy(&l, p, sizeof l);
  return l;
}
inline void StoreLanes(float* p, Lanes l) { std::memcpy(p, &l, sizeof l); }
inline void StoreMask(int32_t* p, Mask m) { std::memcpy(p, &m, sizeof m); }

// Lays out the normals of faces[0 .. nf) by component in nx, ny, nz, padded
// to np (a multiple of four, nf <= np) with copies of the first face's, four
// faces at a time: each group is stored whole, so that the dot table's
// loads of whole groups get their data straight from the stores.
void GatherNormals(const LodTriangle* triangles, const int32_t* faces, size_t nf, size_t np, float* nx, float* ny,
                   float* nz) {
  assert(nf > 0 && nf <= np && np % 4 == 0);
  for (size_t j = 0; j < np; j += 4) {
    assert(j < nf);  // np is nf rounded up to four
    const Vec3& a = triangles[faces[j]].normal;
    const Vec3& b = triangles[faces[j + 1 < nf ? j + 1 : 0]].normal;
    const Vec3& c = triangles[faces[j + 2 < nf ? j + 2 : 0]].normal;
    const Vec3& d = triangles[faces[j + 3 < nf ? j + 3 : 0]].normal;
    StoreLanes(nx + j, Lanes{a.x, b.x, c.x, d.x});
    StoreLanes(ny + j, Lanes{a.y, b.y, c.y, d.y});
    StoreLanes(nz + j, Lanes{a.z, b.z, c.z, d.z});
  }
}

// The dot table of nf faces whose normals sit by component in nx, ny, nz,
// padded to np, a multiple of four: dots[i * np + j] = Dot(normal i, normal
// j), and keeps[j] all ones while no dot in column j is below the fold limit
// or not a number, else 0. Four columns at a time, in lanes, down all rows:
// the columns' keeps gather in a register on the way down.
void FillDotTable(const float* nx, const float* ny, const float* nz, size_t nf, size_t np, float* dots,
                  int32_t* keeps) {
  for (size_t j = 0; j < np; j += 4) {
    const Lanes bx = LoadLanes(nx + j), by = LoadLanes(ny + j), bz = LoadLanes(nz + j);
    Mask columnKeeps = Mask{} - 1;
    for (size_t i = 0; i < nf; ++i) {
      const Lanes d = Broadcast(nx[i]) * bx + Broadcast(ny[i]) * by + Broadcast(nz[i]) * bz;  // as Dot
      StoreLanes(dots + i * np + j, d);
      columnKeeps &= d >= Broadcast(kFoldDot);
    }
    StoreMask(keeps + j, columnKeeps);
  }
}

// The same for np = 4 * kGroups, all columns held in registers down the
// rows, so that each row's normal is spread over the lanes once.
template <int kGroups>
void FillDotTable(const float* nx, const float* ny, const float* nz, size_t nf, float* dots, int32_t* keeps) {
  constexpr size_t np = 4 * kGroups;
  Lanes bx[kGroups], by[kGroups], bz[kGroups];
  Mask columnKeeps[kGroups];
  for (int g = 0; g < kGroups; ++g) {
    bx[g] = LoadLanes(nx + 4 * g);
    by[g] = LoadLanes(ny + 4 * g);
    bz[g] = LoadLanes(nz + 4 * g);
    columnKeeps[g] = Mask{} - 1;
  }
  for (size_t i = 0; i < nf; ++i) {
    const Lanes ax = Broadcast(nx[i]), ay = Broadcast(ny[i]), az = Broadcast(nz[i]);
    for (int g = 0; g < kGroups; ++g) {
      const Lanes d = ax * bx[g] + ay * by[g] + az * bz[g];  // as Dot
      StoreLanes(dots + i * np + 4 * g, d);
      columnKeeps[g] &= d >= Broadcast(kFoldDot);
    }
  }
  for (int g = 0; g < kGroups; ++g) StoreMask(keeps + 4 * g, columnKeeps[g]);
}

// The least of a's four lanes, none of them not a number. Of two zeros of
// different sign either may come back, which changes no curvature: 1 - d is
// the same for both.
inline float LeastLane(Lanes a) {
  Lanes b = __builtin_shufflevector(a, a, 2, 3, 0, 1);
  a = b < a ? b : a;
  b = __builtin_shufflevector(a, a, 1, 0, 3, 2);
  a = b < a ? b : a;
  return a[0];
}

// The least over i < n of max(a[i], b[i]), n a positive multiple of four
// and 4 * kGroups unless kGroups is 0. When none of the values is not a
// number, the order in which the least is taken changes no value.
template <int kGroups>
inline float LeastOf(const float* a, const float* b, size_t n) {
  const size_t groups = kGroups > 0 ? kGroups : n / 4;
  assert(groups >= 1 && 4 * groups == n);
  const Lanes a0 = LoadLanes(a), b0 = LoadLanes(b);
  Lanes least = a0 > b0 ? a0 : b0;
  for (size_t g = 1; g < groups; ++g) {
    const Lanes x = LoadLanes(a + 4 * g), y = LoadLanes(b + 4 * g);
    const Lanes m = x > y ? x : y;
    least = m < least ? m : least;
  }
  return LeastLane(least);
}

// The curvature of a collapse whose edge gives least as the least over the
// vertex's faces of the larger dot with the edge's faces (see
// RefreshFewFaces): min(1, (1 - least) * 0.5), clamped below by 0.
inline float Curvature(float least) { return std::max(0.0f, std::min(1.0f, (1.0f - least) * kCurvatureScale)); }

// Cost of moving u onto its neighbour w when the edge between them has no
// face or three faces and more (input that is not a closed or open
// surface): the fold test and the curvature over all faces on the edge,
// worked out from the normals with the same operations as the dot table.
float UnusualEdgeCost(const LodMesh& mesh, const LodVertex& u, int32_t w, float length, float penalty) {
  const LodTriangle* triangles = mesh.triangles.data();
  if (u.faces.empty()) return penalty + 0.0f * length;
  float least = 0.0f;
  bool anySide = false;
  for (size_t i = 0; i < u.faces.size(); ++i) {
    const Vec3 a = triangles[u.faces[i]].normal;
    float largest = 0.0f;
    bool first = true;
    for (int32_t s : u.faces) {
      const LodTriangle& side = triangles[s];
      if (!HasCorner(side, w)) continue;
      const Vec3 b = side.normal;
      const float d = a.x * b.x + a.y * b.y + a.z * b.z;  // as Dot
      if (!(d >= kFoldDot)) return kFoldCost;
      largest = first ? d : std::max(largest, d);
      first = false;
    }
    anySide = !first;
    least = i == 0 ? largest : std::min(least, largest);
  }
  // No face on the edge: not met while faces and neighbours agree.
  const float curvature = anySide ? Curvature(least) : 1.0f;
  return penalty + curvature * length;
}

// The running choice of a vertex's cheapest collapse, edge by edge in list
// order: the least cost below 1000000, the earlier neighbour among equal
// costs.
struct Cheapest {
  float cost = kNoCollapseCost;
  int32_t target = -1;

  // Weighs the collapse onto neighbour to, of cost c. Branch-free: the
  // outcome is data, not a pattern to predict.
  void Weigh(float c, int32_t to) {
    const int32_t keep = -int32_t(!(c < cost));
    target = (target & keep) | (to & ~keep);
    cost = std::min(cost, c);
  }
  // Stores the choice as v's cost and target. When every collapse costs
  // 1000000 or more (or is not a number) the vertex still collapses onto
  // its first neighbour, so that no vertex leaves with faces.
  void StoreIn(LodVertex& vertex) const {
    vertex.cost = cost;
    vertex.target = target < 0 ? vertex.edges[0].to : target;
  }
};

// v's cheapest collapse (see Cheapest) from the dot table of its ring (faces
// padded to np = 4 * kGroups, or any multiple of four when kGroups is 0).
template <int kGroups>
void WeighEdges(LodMesh& mesh, LodVertex& vertex, size_t np, float penalty) {
  const VertexRing& ring = mesh.ring;
  const float* dots = ring.dots.data();
  const int32_t* keeps = ring.keeps.data();
  const LodTriangle* triangles = mesh.triangles.data();
  [[maybe_unused]] const size_t nf = vertex.faces.size();
  Cheapest cheapest;
  for (const LodEdge& e : vertex.edges) {
    float c;
    if (static_cast<uint32_t>(e.faceCount) - 1u < 2u) {
      // One or two faces on the edge. The collapse folds when one of them
      // takes part in a folding pair.
      const int32_t s0 = triangles[e.sides[0]].place, s1 = triangles[e.sides[1]].place;
      assert(s0 >= 0 && s1 >= 0 && static_cast<size_t>(s0) < nf && static_cast<size_t>(s1) < nf);
      assert(vertex.faces[s0] == e.sides[0] && vertex.faces[s1] == e.sides[1]);
      if ((keeps[s0] & keeps[s1]) == 0) {
        c = kFoldCost;
      } else {
        c = penalty + Curvature(LeastOf<kGroups>(dots + s0 * np, dots + s1 * np, np)) * e.length;
      }
    } else {
      c = UnusualEdgeCost(mesh, vertex, e.to, e.length, penalty);
    }
    cheapest.Weigh(c, e.to);
  }
  cheapest.StoreIn(vertex);
}

// The cheapest collapse of v (see WeighEdges), every collapse costing
// penalty more.
//
// The costs come from v's ring: the dot products of the normals of every
// pair of v's faces, which faces take part in a folding pair, and for every
// neighbour the faces on its edge with v.
//
// The curvature of moving v onto neighbour w is the largest over v's faces
// i of min(1, the least over the faces s on the edge of (1 - dot(i, s)) *
// 0.5). As (1 - d) * 0.5 falls as d grows, also after rounding, that equals
// min(1, (1 - D) * 0.5) with D the least over i of the largest dot(i, s)
// over s; clamped below by 0. The dot products are symmetric (the same
// products summed in the same order), so row s of the table serves as
// column s.
void RefreshFewFaces(LodMesh& mesh, int32_t v, float penalty) {
  LodVertex& vertex = mesh.vertices[v];
  const size_t listed = vertex.faces.size();
  vertex.kept.clear();
  VertexRing& ring = mesh.ring;
  ReserveRing(ring, (listed + 3) & ~size_t{3});
  int32_t* faces = vertex.faces.data();
  LodTriangle* triangles = mesh.triangles.data();
  float* nx = ring.normals.data();
  float* ny = nx + ring.faceCapacity;
  float* nz = ny + ring.faceCapacity;
  float* dots = ring.dots.data();
  int32_t* keeps = ring.keeps.data();

  // Each face's place, where the edges find their sides; the faces deleted
  // since the last refresh leave the list on the way (see DeleteTriangle).
  // Their normals follow, in whole groups.
  size_t nf = 0;
  for (size_t i = 0; i < listed; ++i) {
    const int32_t f = faces[i];
    LodTriangle& t = triangles[f];
    assert(t.corners[0] < 0 || HasCorner(t, v));
    faces[nf] = f;
    t.place = static_cast<int32_t>(nf);
    nf += t.corners[0] >= 0;
  }
  vertex.faces.count = static_cast<uint32_t>(nf);
  vertex.staleFaces = false;
  // Padded to a multiple of four with copies of the first face's normal:
  // the copies change no least or largest dot product, and the loops below
  // run in whole groups.
  const size_t np = (nf + 3) & ~size_t{3};
  if (nf > 0) GatherNormals(triangles, faces, nf, np, nx, ny, nz);

  // The table is symmetric, so a face takes part in a folding pair when
  // some dot in its column is below the limit or not a number.
  if (np == 4) {
    FillDotTable<1>(nx, ny, nz, nf, dots, keeps);
    WeighEdges<1>(mesh, vertex, np, penalty);
  } else if (np == 8) {
    FillDotTable<2>(nx, ny, nz, nf, dots, keeps);
    WeighEdges<2>(mesh, vertex, np, penalty);
  } else {
    FillDotTable(nx, ny, nz, nf, np, dots, keeps);
    WeighEdges<0>(mesh, vertex, np, penalty);
  }
}

// For an edge of one or two faces with normals a and b: the least over the
// vertex's faces (normals by component in ring.normals, padded to np with
// copies of the first) of the larger dot with a and b, through ring.terms,
// and a face that gives it; or, when the collapse folds (some dot below the
// limit or not a number), kFolds and a face of a folding pair.
void LeastOverFaces(VertexRing& ring, const LodVertex& vertex, const Vec3& a, const Vec3& b, size_t np,
                    float& least, int32_t& leastFace) {
  const float* nx = ring.normals.data();
  const float* ny = nx + ring.faceCapacity;
  const float* nz = ny + ring.faceCapacity;
  float* terms = ring.terms.data();
  Mask keeps = Mask{} - 1;
  Lanes lowest{};
  for (size_t j = 0; j < np; j += 4) {
    const Lanes x = LoadLanes(nx + j), y = LoadLanes(ny + j), z = LoadLanes(nz + j);
    const Lanes da = Broadcast(a.x) * x + Broadcast(a.y) * y + Broadcast(a.z) * z;  // as Dot
    const Lanes db = Broadcast(b.x) * x + Broadcast(b.y) * y + Broadcast(b.z) * z;
    keeps &= (da >= Broadcast(kFoldDot)) & (db >= Broadcast(kFoldDot));
    const Lanes m = da > db ? da : db;
    StoreLanes(terms + j, m);
    lowest = j == 0 ? m : (m < lowest ? m : lowest);
  }
  if ((keeps[0] & keeps[1] & keeps[2] & keeps[3]) == 0) {
    size_t i = 0;
    while (nx[i] * a.x + ny[i] * a.y + nz[i] * a.z >= kFoldDot && nx[i] * b.x + ny[i] * b.y + nz[i] * b.z >= kFoldDot) {
      ++i;
    }
    assert(i < np);
    least = kFolds;
    leastFace = vertex.faces[i < vertex.faces.size() ? i : 0];
    return;
  }
  least = LeastLane(lowest);
  size_t i = 0;
  while (!(terms[i] == least)) ++i;
  assert(i < np);
  leastFace = vertex.faces[i < vertex.faces.size() ? i : 0];
}

// Whether what an edge keeps matches the work over all faces: the same fold
// verdict and, when it does not fold, the same least. For asserts.
[[maybe_unused]] bool KeptIsWhole(const LodMesh& mesh, const LodVertex& vertex, const Vec3& a, const Vec3& b, const KeptLeast& kept) {
  bool folds = false;
  float least = 0.0f;
  for (size_t i = 0; i < vertex.faces.size(); ++i) {
    const Vec3 n = mesh.triangles[vertex.faces[i]].normal;
    const float da = a.x * n.x + a.y * n.y + a.z * n.z;  // as Dot
    const float db = b.x * n.x + b.y * n.y + b.z * n.z;
    folds |= !(da >= kFoldDot) | !(db >= kFoldDot);
    const float m = da > db ? da : db;
    least = i == 0 || m < least ? m : least;
  }
  return folds ? kept.least == kFolds : kept.least == least;
}

// The refresh of a vertex of many faces. Each edge keeps from the last
// refresh the least over the vertex's faces of the larger dot with its own
// faces, and a face that gives it. When a collapse has changed some faces
// (moved a corner, added or deleted them) but neither the edge's faces nor
// the one that gave the least, the least over the faces left alone is the
// kept one, so the new least is the smaller of it and the changed faces'
// values; a changed face can also make the collapse fold. Other edges, and
// every edge after a refresh that kept nothing, are worked out over all
// faces. An edge that folds keeps nothing. The values are the ones the
// whole work gives: the same dot products, and the least of the same set.
void RefreshManyFaces(LodMesh& mesh, int32_t v, float penalty) {
  LodVertex& vertex = mesh.vertices[v];
  const size_t nf = vertex.faces.size();
  const size_t nn = vertex.edges.size();
  const int32_t stamp = mesh.stamp;
  const LodTriangle* triangles = mesh.triangles.data();
  VertexRing& ring = mesh.ring;
  std::vector<int32_t>& changedFaces = ring.changedFaces;
  changedFaces.clear();
  for (int32_t f : vertex.faces) {
    if (triangles[f].changed == stamp) changedFaces.push_back(f);
  }

  const size_t np = (nf + 3) & ~size_t{3};
  bool gathered = false;
  if (vertex.kept.empty()) Assign(mesh.arena, vertex.kept, nn, KeptLeast{0.0f, -1});
  assert(vertex.kept.size() == nn);
  Cheapest cheapest;
  for (size_t k = 0; k < nn; ++k) {
    const LodEdge& e = vertex.edges[k];
    KeptLeast& kept = vertex.kept[k];
    float c;
    if (static_cast<uint32_t>(e.faceCount) - 1u < 2u) {
      const Vec3 a = triangles[e.sides[0]].normal, b = triangles[e.sides[1]].normal;
      if (kept.face < 0 || triangles[kept.face].changed == stamp ||
          triangles[e.sides[0]].changed == stamp || triangles[e.sides[1]].changed == stamp) {
        if (!gathered) {
          ReserveRing(ring, np);
          float* nx = ring.normals.data();
          float* ny = nx + ring.faceCapacity;
          float* nz = ny + ring.faceCapacity;
          GatherNormals(triangles, vertex.faces.data(), nf, np, nx, ny, nz);
          gathered = true;
        }
        LeastOverFaces(ring, vertex, a, b, np, kept.least, kept.face);
      } else if (kept.least != kFolds) {
        // A folding pair with a face left alone still folds.
        for (int32_t f : changedFaces) {
          const Vec3 n = triangles[f].normal;
          const float da = a.x * n.x + a.y * n.y + a.z * n.z;  // as Dot
          const float db = b.x * n.x + b.y * n.y + b.z * n.z;
          if (!(da >= kFoldDot) | !(db >= kFoldDot)) {
            kept.least = kFolds;
            kept.face = f;
            break;
          }
          const float m = da > db ? da : db;
          if (m < kept.least) {
            kept.least = m;
            kept.face = f;
          }
        }
      }
      assert(KeptIsWhole(mesh, vertex, a, b, kept));
      if (kept.least == kFolds) {
        c = kFoldCost;
      } else {
        c = penalty + Curvature(kept.least) * e.length;
      }
    } else {
      kept.face = -1;
      c = UnusualEdgeCost(mesh, vertex, e.to, e.length, penalty);
    }
    cheapest.Weigh(c, e.to);
  }
  cheapest.StoreIn(vertex);
}

// Vertices of more faces than this keep their edges' least dots between
// refreshes.
constexpr size_t kManyFaces = 24;

// What a collapse leaves in its neighbours' lists, for their refresh in
// the same collapse to take out, keeping the order of the rest: the edge to
// the vertex it removed, and the faces it deleted. Each is a pass that
// copies every item, so that where the stale ones sit is no pattern for the
// branches to guess.

// Drops v's edge to the vertex the current collapse removed.
void DropStaleEdges(LodMesh& mesh, LodVertex& vertex) {
  if (mesh.removed >= 0) {
    const int32_t removed = mesh.removed;
    LodEdge* edges = vertex.edges.data();
    const size_t n = vertex.edges.size();
    KeptLeast* least = vertex.kept.empty() ? nullptr : vertex.kept.data();  // beside the edges
    size_t kept = 0;
    int32_t singles = 0;
    for (size_t k = 0; k < n; ++k) {
      const bool stale = edges[k].to == removed;
      singles += stale & (edges[k].faceCount == 1);
      edges[kept] = edges[k];
      if (least) least[kept] = least[k];
      kept += !stale;
    }
    vertex.edges.count = static_cast<uint32_t>(kept);
    if (least) vertex.kept.count = static_cast<uint32_t>(kept);
    vertex.singleEdges -= singles;
  }
}

// Drops the deleted faces from v's list (RefreshFewFaces does the same on
// its way through the faces).
void DropStaleFaces(LodMesh& mesh, LodVertex& vertex) {
  if (vertex.staleFaces) {
    vertex.staleFaces = false;
    int32_t* faces = vertex.faces.data();
    const size_t n = vertex.faces.size();
    size_t kept = 0;
    for (size_t i = 0; i < n; ++i) {
      faces[kept] = faces[i];
      kept += mesh.triangles[faces[i]].corners[0] >= 0;
    }
    vertex.faces.count = static_cast<uint32_t>(kept);
  }
}

// The border flag and cheapest collapse of v, after dropping what the
// current collapse left stale in its lists.
void ComputeVertexCost(LodMesh& mesh, int32_t v) {
  LodVertex& vertex = mesh.vertices[v];
  vertex.target = -1;
  DropStaleEdges(mesh, vertex);
  if (vertex.edges.empty()) {
    // Without neighbours, every face left in the list is a deleted one.
    vertex.faces.clear();
    vertex.staleFaces = false;
    vertex.border = false;
    vertex.cost = kIsolatedCost;
    vertex.kept.clear();
    return;
  }
  // Every corner of v's faces is one of its neighbours, so an edge of a
  // single face shows as an edge with one face.
  assert(vertex.singleEdges == std::count_if(vertex.edges.begin(), vertex.edges.end(),
                                             [](const LodEdge& e) { return e.faceCount == 1; }));
  vertex.border = vertex.singleEdges > 0;
  const float penalty = vertex.border ? kBorderPenalty : 0.0f;
  // The count may still hold deleted faces: either refresh gives the same
  // costs, so the choice of the form need not wait for them to go.
  if (vertex.faces.size() > kManyFaces) {
    DropStaleFaces(mesh, vertex);
    RefreshManyFaces(mesh, v, penalty);
  } else {
    RefreshFewFaces(mesh, v, penalty);
  }
}

// Whether a vertex with a target belongs among the preferred ones: off the
// border, and its cheapest collapse folds nothing.
bool IsPreferred(const LodVertex& vertex) { return !vertex.border && vertex.cost != kFoldCost; }

// Files v where its cost and border flag put it: among the isolated
// vertices, or among all candidates and, off the border and not folding,
// among the preferred ones.
void FileVertex(LodMesh& mesh, int32_t v) {
  const LodVertex& vertex = mesh.vertices[v];
  if (vertex.target < 0) {
    mesh.preferred.Remove(v);
    mesh.all.Remove(v);
    mesh.isolated.push(v);
    return;
  }
  if (IsPreferred(vertex)) {
    mesh.preferred.Set(v, vertex.cost);
  } else {
    mesh.preferred.Remove(v);
  }
  if (mesh.allFiled) mesh.all.Set(v, vertex.cost);
}

// Meshes of more vertices than this outgrow the cache: their collapses
// wait on memory more than they work.
constexpr int32_t kLookAheadVertices = 16384;

// The next vertex to remove: the first one without neighbours; else the
// cheapest one off the border whose collapse folds nothing; else, after
// noting the vertex count as the minimum resolution, the cheapest of all.
int32_t SelectNextVertex(LodMesh& mesh) {
  while (!mesh.isolated.empty()) {
    int32_t v = mesh.isolated.top();
    mesh.isolated.pop();
    if (mesh.vertices[v].live) return v;
  }
  if (!mesh.preferred.Empty()) return mesh.preferred.Top();
  if (mesh.marker == -1) mesh.marker = mesh.liveCount;
  if (!mesh.allFiled) {
    for (size_t v = 0; v < mesh.vertices.size(); ++v) {
      const LodVertex& vertex = mesh.vertices[v];
      if (vertex.live) mesh.all.Set(static_cast<int32_t>(v), vertex.cost);
    }
    mesh.allFiled = true;
  }
  return mesh.all.Top();
}

// Takes a face of the leaving vertex out of the mesh; other corners left
// without a shared face stop being neighbours. The edges with the leaving
// vertex are left alone, their face counts too: the neighbours' refresh in
// this collapse drops them (DropStaleEdges), which leaves the same lists.
// The face stays in its corners' lists with its corners set to -1, so that
// no search for a corner finds it, until their refresh drops it.
void DeleteTriangle(LodMesh& mesh, int32_t face, int32_t leaving) {
  LodTriangle& t = mesh.triangles[face];
  const int32_t corners[3] = {t.corners[0], t.corners[1], t.corners[2]};
  t.changed = mesh.stamp;
  t.corners[0] = t.corners[1] = t.corners[2] = -1;
  for (int32_t c : corners) mesh.vertices[c].staleFaces = true;
  // The one side of the face without the leaving vertex, picked without
  // branches: where the leaving vertex sits is no pattern to guess.
  const int k = corners[0] == leaving ? 0 : corners[1] == leaving ? 1 : 2;
  assert(corners[k] == leaving);
  const int32_t a = corners[k == 2 ? 0 : k + 1];
  const int32_t b = corners[k == 0 ? 2 : k - 1];
  LodVertex& va = mesh.vertices[a];
  LodVertex& vb = mesh.vertices[b];
  const size_t ka = FindEdge(va, b), kb = FindEdge(vb, a);
  RemoveEdgeFace(mesh, va, ka, face);
  RemoveEdgeFace(mesh, vb, kb, face);
  if (va.edges[ka].faceCount == 0) {
    EraseEdge(va, ka);
    EraseEdge(vb, kb);
  }
}

// Takes u out of the mesh. Its neighbours keep their edges to it until
// their refresh right after drops them (DropStaleEdges).
void RemoveVertex(LodMesh& mesh, int32_t u) {
  LodVertex& vertex = mesh.vertices[u];
  assert(vertex.live && mesh.liveCount > 0);
  vertex.edges.clear();
  vertex.faces.clear();
  vertex.singleEdges = 0;
  vertex.live = false;
  --mesh.liveCount;
  mesh.preferred.Remove(u);
  if (mesh.allFiled) mesh.all.Remove(u);  // empty until then
}

// Removes u by moving it onto v (or plainly when v is -1): the faces on the
// edge u-v go, the other faces of u pass to v, and u's former neighbours get
// fresh costs.
void CollapseVertex(LodMesh& mesh, int32_t u, int32_t v) {
  if (v < 0) {
    RemoveVertex(mesh, u);
    return;
  }
  const int32_t stamp = ++mesh.stamp;
  // The vertex likely to go next, whose lists are asked for in stages as
  // each address arrives, while this collapse works. Only on meshes too
  // large for the cache to hold: on the others it would cost, not save.
  const int32_t next = mesh.lookAhead ? mesh.preferred.RunnerUp() : -1;
  if (next >= 0) __builtin_prefetch(&mesh.vertices[next]);
  {
    // The collapse works on u's faces and on its neighbours' lists, which
    // lie all over memory: asking for all of them at once lets the waits
    // overlap instead of coming one after the other.
    const LodVertex& leaving = mesh.vertices[u];
    for (const LodEdge& e : leaving.edges) __builtin_prefetch(&mesh.vertices[e.to]);
    if (mesh.lookAhead) {
      // Where the neighbours, refiled below, and u sit in the heap.
      for (const LodEdge& e : leaving.edges) __builtin_prefetch(&mesh.preferred.place[e.to]);
      __builtin_prefetch(&mesh.preferred.place[u]);
      // The marks of the neighbours, which the faces' move reads.
      for (const LodEdge& e : leaving.edges) __builtin_prefetch(&mesh.marks[e.to]);
    }
    for (int32_t f : leaving.faces) __builtin_prefetch(&mesh.triangles[f]);
    for (const LodEdge& e : leaving.edges) {
      const LodVertex& w = mesh.vertices[e.to];
      const char* edges = reinterpret_cast<const char*>(w.edges.data());
      __builtin_prefetch(edges);
      __builtin_prefetch(edges + 64);
      __builtin_prefetch(edges + 128);
      __builtin_prefetch(w.faces.data());
    }
  }
  {
    const ArenaList<LodEdge>& edges = mesh.vertices[u].edges;
    mesh.formerNeighbours.resize(edges.size());
    for (size_t k = 0; k < edges.size(); ++k) mesh.formerNeighbours[k] = edges[k].to;
  }

  ArenaList<int32_t>& faces = mesh.vertices[u].faces;
  for (size_t i = faces.size(); i-- > 0;) {
    if (HasCorner(mesh.triangles[faces[i]], v)) DeleteTriangle(mesh, faces[i], u);
  }

  if (next >= 0) {
    __builtin_prefetch(mesh.vertices[next].edges.data());
    __builtin_prefetch(mesh.vertices[next].faces.data());
  }
  if (mesh.lookAhead) {
    // The refreshes below read every face of the neighbours, whose lists
    // have come in by now; so do the positions of the neighbours, which may
    // become v's.
    for (int32_t w : mesh.formerNeighbours) {
      __builtin_prefetch(&mesh.positions[w]);
      for (int32_t f : mesh.vertices[w].faces) __builtin_prefetch(&mesh.triangles[f]);
    }
  }

  // Marks v's neighbours with a stamp of this collapse, to be extended as v
  // gains more, and notes where v's edges to them are. Until u is removed
  // the lists of v and of u's corners only grow at their ends, so that the
  // places noted stay right.
  LodVertex& target = mesh.vertices[v];
  for (size_t k = 0; k < target.edges.size(); ++k) {
    LodMesh::Marks& m = mesh.marks[target.edges[k].to];
    m.mark = stamp;
    m.slot = static_cast<int32_t>(k);
  }
  while (!mesh.vertices[u].faces.empty()) {
    int32_t face = mesh.vertices[u].faces.back();
    mesh.vertices[u].faces.pop_back();
    LodTriangle& t = mesh.triangles[face];
    if (t.corners[0] < 0) continue;  // deleted above
    assert(HasCorner(t, u) && !HasCorner(t, v));
    // The corners besides u, in corner order, picked without branches: where
    // u sits is no pattern to guess.
    const int32_t c0 = t.corners[0], c1 = t.corners[1], c2 = t.corners[2];
    const int k = c0 == u ? 0 : c1 == u ? 1 : 2;
    const int32_t others[2] = {k == 0 ? c1 : c0, k == 2 ? c1 : c2};
    t.corners[k] = v;
    Push(mesh.arena, target.faces, face);
    t.changed = stamp;
    // Linking the corners can only add v: the other two corners share this
    // face and are neighbours already. The corners keep u as a neighbour
    // until u is removed below: dropping it there rather than here leaves
    // the order of their other neighbours, and where v joins, the same.
    // Neighbourship goes both ways, so v's marks tell both appends. The
    // face moves from the corners' edges with u to their edges with v.
    for (int32_t c : others) {
      LodVertex& corner = mesh.vertices[c];
      LodMesh::Marks& m = mesh.marks[c];
      if (m.mark != stamp) {
        m.mark = stamp;
        m.slot = static_cast<int32_t>(target.edges.size());
        PushNeighbour(mesh, v, c);
        m.backMark = stamp;
        m.backSlot = static_cast<int32_t>(corner.edges.size());
        PushNeighbour(mesh, c, v);
      } else if (m.backMark != stamp) {
        m.backMark = stamp;
        m.backSlot = static_cast<int32_t>(FindEdge(corner, v));
      }
      assert(target.edges[m.slot].to == c && corner.edges[m.backSlot].to == v);
      AddEdgeFace(target, target.edges[m.slot], face);
      AddEdgeFace(corner, corner.edges[m.backSlot], face);
      ForgetKept(target, m.slot);
      ForgetKept(corner, m.backSlot);
    }
    t.normal = FaceNormal(mesh, t);
  }

  RemoveVertex(mesh, u);
  if (next >= 0) {
    for (const LodEdge& e : mesh.vertices[next].edges) __builtin_prefetch(&mesh.vertices[e.to]);
  }
  mesh.removed = u;
  for (int32_t w : mesh.formerNeighbours) {
    ComputeVertexCost(mesh, w);
    FileVertex(mesh, w);
  }
  mesh.removed = -1;
}

}  // namespace

CollapseResult ComputeCollapseOrder(const std::vector<Vec3>& positions,
                                    const std::vector<std::array<int32_t, 3>>& triangles) {
  const int32_t n = static_cast<int32_t>(positions.size());
  // Room in the arena for the lists as the start makes them: every vertex's
  // faces and edges, two more of each than it has faces. What collapses
  // add comes from further blocks, each larger than the last; a first block
  // no larger than it needs to be keeps the memory that is never touched
  // out of the reckoning.
  LodMesh mesh((3 * triangles.size() + 2 * static_cast<size_t>(n)) * (sizeof(LodEdge) + sizeof(int32_t)) + 1024);
  mesh.vertices.resize(n);
  mesh.positions = positions.data();
  mesh.liveCount = n;
  mesh.lookAhead = n > kLookAheadVertices;

  // The faces with their normals: the triangles without a repeated corner,
  // once every corner is known to be in range; and how many faces every
  // vertex has.
  std::vector<int32_t> faceCounts(n, 0);
  mesh.triangles.reserve(triangles.size());
  for (size_t i = 0; i < triangles.size(); ++i) {
    const std::array<int32_t, 3>& corners = triangles[i];
    // As unsigned, a negative corner is out of range above the last.
    const uint32_t limit = static_cast<uint32_t>(n);
    if (static_cast<uint32_t>(corners[0]) >= limit || static_cast<uint32_t>(corners[1]) >= limit ||
        static_cast<uint32_t>(corners[2]) >= limit) {
      const int32_t c = *std::find_if(corners.begin(), corners.end(), [n](int32_t x) { return x < 0 || x >= n; });
      Fatal("Collapse map: triangle %d has corner %d outside 0..%d\n", static_cast<int>(i), c, n - 1);
    }
    if (corners[0] == corners[1] || corners[1] == corners[2] || corners[0] == corners[2]) continue;
    LodTriangle t{{corners[0], corners[1], corners[2]}, Vec3{}, -1, -1};
    t.normal = FaceNormal(mesh, t);
    mesh.triangles.push_back(t);
    for (int32_t c : corners) ++faceCounts[c];
  }

  // Every vertex's faces in triangle order.
  LayOutLists(mesh, faceCounts);
  for (size_t face = 0; face < mesh.triangles.size(); ++face) {
    for (int32_t c : mesh.triangles[face].corners) {
      ArenaList<int32_t>& faces = mesh.vertices[c].faces;
      assert(faces.count < faces.capacity);
      faces.items[faces.count++] = static_cast<int32_t>(face);
    }
  }
  mesh.marks.assign(n, LodMesh::Marks{-1, -1, -1, -1});

  // Every vertex's edges from its faces, in the order in which linking the
  // corners of each triangle in turn would have added them, and its first
  // cost while its lists are at hand (the cost reads no other vertex's
  // lists); then filed: the heap of preferred vertices built in one go
  // rather than entry by entry; the heap of all waits (see
  // SelectNextVertex).
  {
    std::vector<uint32_t> slotOf(n, 0);
    std::vector<int32_t> isolated, preferred;
    std::vector<float> costs;
    preferred.reserve(n);
    costs.reserve(n);
    for (int32_t i = 0; i < n; ++i) {
      LinkVertex(mesh, i, slotOf.data());
      ComputeVertexCost(mesh, i);
      const LodVertex& vertex = mesh.vertices[i];
      if (vertex.target < 0) {
        isolated.push_back(i);
      } else if (IsPreferred(vertex)) {
        preferred.push_back(i);
        costs.push_back(vertex.cost);
      }
    }
    mesh.isolated = decltype(mesh.isolated)(std::greater<int32_t>(), std::move(isolated));
    mesh.preferred.Build(n, preferred, costs);
    mesh.all.Reset(n);
  }

  CollapseResult result;
  result.permutation.assign(n, 0);
  result.collapseMap.assign(n, 0);
  for (int32_t a = n; a > 0; --a) {
    int32_t u = SelectNextVertex(mesh);
    // Every live vertex is filed somewhere, so a vertex is left to choose.
    assert(u >= 0 && u < n && mesh.vertices[u].live);
    int32_t target = mesh.vertices[u].target;
    assert(target < n && target != u);
    result.permutation[u] = a - 1;
    result.collapseMap[a - 1] = target;
    CollapseVertex(mesh, u, target);
  }
  for (int32_t& entry : result.collapseMap) {
    assert(entry < n);
    entry = entry < 0 ? 0 : result.permutation[entry];
  }
  result.minResolution = mesh.marker < 0 ? 0 : mesh.marker;
  return result;
}

}  // namespace corvask
