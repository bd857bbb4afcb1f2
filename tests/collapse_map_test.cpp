// Level-of-detail collapse order and the collapse map stage: the worked
// examples, the choices for degenerate input, agreement of the real form with
// the straightforward reference on many meshes, and how a surface is
// rewritten.
#include "compiler/lod/collapse_map.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <random>
#include <set>
#include <string>

#include "compiler/console.h"
#include "compiler/lod/cost_heap.h"
#include "tests/collapse_meshes.h"
#include "tests/collapse_reference.h"
#include "tests/model_builder.h"
#include "tests/test_support.h"

using namespace corvask;
using namespace common;

namespace {

using Triangles = std::vector<std::array<int32_t, 3>>;

class CollapseMap : public CompilerTest {};

void ExpectValidOrder(const CollapseResult& r, size_t n) {
  ASSERT_EQ(r.permutation.size(), n);
  ASSERT_EQ(r.collapseMap.size(), n);
  std::vector<int> seen(n, 0);
  for (int32_t p : r.permutation) {
    ASSERT_TRUE(p >= 0 && p < int32_t(n));
    ++seen[p];
  }
  for (int count : seen) EXPECT_EQ(count, 1);
  if (n > 0) {
    EXPECT_EQ(r.collapseMap[0], 0);
  }
  for (size_t k = 1; k < n; ++k) {
    EXPECT_TRUE(r.collapseMap[k] >= 0 && r.collapseMap[k] < int32_t(k)) << "entry " << k;
  }
  EXPECT_TRUE(r.minResolution >= 0 && r.minResolution <= int32_t(n));
}

TEST_F(CollapseMap, WorkedExamples) {
  const std::vector<Vec3> corners = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  struct Case {
    const char* name;
    std::vector<Vec3> positions;
    Triangles triangles;
    std::vector<int32_t> permutation, collapseMap;
    int32_t minResolution;
  } cases[] = {
      {"empty", {}, {}, {}, {}, 0},
      {"loose vertices", {corners[0], corners[1], corners[2]}, {}, {2, 1, 0}, {0, 0, 0}, 0},
      {"single triangle", {corners[0], corners[1], corners[2]}, {{0, 1, 2}}, {2, 1, 0}, {0, 0, 1}, 3},
      {"tetrahedron", corners, {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}}, {3, 2, 1, 0}, {0, 0, 1, 1}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CollapseResult r = ComputeCollapseOrder(c.positions, c.triangles);
    EXPECT_EQ(r.permutation, c.permutation);
    EXPECT_EQ(r.collapseMap, c.collapseMap);
    EXPECT_EQ(r.minResolution, c.minResolution);
  }
}

// The centre of a 3 x 3 grid is its only vertex off the border. It goes
// first, onto its first neighbour (vertex 1, through the triangle 1, 3, 4),
// at cost 0 when flat, and at the fallback cost when the grid is so large and
// curved that every collapse costs 1000000 or more; then only border vertices
// are left.
TEST_F(CollapseMap, GridCentreGoesFirst) {
  struct Case {
    const char* name;
    LodTestMesh mesh;
  } cases[] = {
      {"flat", MakeGrid(3, 3)},
      {"huge raised centre", Scaled(MakeGrid(3, 3, [](int x, int y) { return x == 1 && y == 1 ? 0.5f : 0.0f; }),
                                    1e8f)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CollapseResult r = ComputeCollapseOrder(c.mesh.positions, c.mesh.triangles);
    ExpectValidOrder(r, 9);
    EXPECT_EQ(r.permutation[4], 8);
    EXPECT_EQ(r.collapseMap[8], r.permutation[1]);
    EXPECT_EQ(r.minResolution, 8);
  }
}

// A triangle with a repeated corner has no area and no edge of its own: it
// changes nothing, and a vertex used only by such triangles is removed first,
// mapping to 0.
TEST_F(CollapseMap, RepeatedCornersTakeNoPart) {
  LodTestMesh plain = MakeGrid(3, 3, [](int x, int y) { return float(x * y) * 0.3f; });
  CollapseResult expected = ComputeCollapseOrder(plain.positions, plain.triangles);

  LodTestMesh degenerate = plain;
  degenerate.positions.push_back({5, 5, 5});
  degenerate.triangles.insert(degenerate.triangles.begin(), {4, 4, 1});
  degenerate.triangles.push_back({9, 9, 4});
  degenerate.triangles.push_back({2, 2, 2});
  degenerate.triangles.push_back({0, 3, 0});
  CollapseResult r = ComputeCollapseOrder(degenerate.positions, degenerate.triangles);
  ExpectValidOrder(r, 10);
  EXPECT_EQ(r.permutation[9], 9);
  EXPECT_EQ(r.collapseMap[9], 0);
  r.permutation.pop_back();
  r.collapseMap.pop_back();
  EXPECT_EQ(r.permutation, expected.permutation);
  EXPECT_EQ(r.collapseMap, expected.collapseMap);
  EXPECT_EQ(r.minResolution, expected.minResolution);
}

// The first triangle with a corner out of range is named, with its first
// such corner, also when the triangle has a repeated corner and would take
// no part.
TEST_F(CollapseMap, CornerOutsideTheVertexRangeIsFatal) {
  std::vector<Vec3> positions(3);
  const struct {
    Triangles triangles;
    const char* message;
  } cases[] = {
      {{{0, 1, 2}, {0, 3, 1}}, "Collapse map: triangle 1 has corner 3 outside 0..2\n"},
      {{{-1, 1, 2}}, "Collapse map: triangle 0 has corner -1 outside 0..2\n"},
      {{{1, 1, 2}, {2, -4, 7}, {0, 5, 1}}, "Collapse map: triangle 1 has corner -4 outside 0..2\n"},
      {{{0, 1, 2}, {3, 3, 0}}, "Collapse map: triangle 1 has corner 3 outside 0..2\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FatalMessage([&] { ComputeCollapseOrder(positions, c.triangles); }), c.message);
  }
}

// Meshes that exercise every rule: ties between equal costs, borders, folds
// (cost 999999, also from normals that are not a number), the fallback above
// 1000000, non-manifold and degenerate input, and random shapes.
std::vector<std::pair<std::string, LodTestMesh>> AgreementMeshes() {
  std::vector<std::pair<std::string, LodTestMesh>> meshes;
  auto add = [&](std::string name, LodTestMesh mesh) { meshes.emplace_back(std::move(name), std::move(mesh)); };

  const std::vector<Vec3> corners = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  add("tetrahedron", {corners, {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}}});
  add("octahedron", {{{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}},
                     {{0, 2, 4}, {2, 1, 4}, {1, 3, 4}, {3, 0, 4}, {2, 0, 5}, {1, 2, 5}, {3, 1, 5}, {0, 3, 5}}});
  add("cube", {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}},
               {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}}});
  add("flat grid 5x5", MakeGrid(5, 5));
  add("flat grid 9x4", MakeGrid(9, 4));
  add("flat grid 12x12", MakeGrid(12, 12));
  add("wavy grid", MakeGrid(10, 8, [](int x, int y) { return 0.4f * std::sin(x * 0.9f) * std::cos(y * 0.7f); }));
  add("tent fold", MakeGrid(7, 5, [](int x, int) { return 3.0f * std::abs(x - 3); }));
  add("sharp ridges", MakeGrid(8, 8, [](int x, int y) { return float((x + y) % 2) * 1.5f; }));
  add("sphere", MakeSphere(6, 10, 0.0f));
  add("bumpy sphere", MakeSphere(10, 16, 0.15f));
  // A bumpy fan of 26 faces around the one vertex off the border: which of
  // its edges is cheapest depends on every one of the faces.
  for (int turn = 1; turn <= 2; ++turn) {
    LodTestMesh fan{{{0, 0, 0.25f}}, {}};
    for (int i = 0; i < 26; ++i) {
      const float angle = 6.2831853f * float(i) / 26.0f;
      const float radius = 1.0f + 0.3f * std::sin(float(3 * i + turn));
      const float height = 0.12f * std::cos(float(5 * i + turn));
      fan.positions.push_back({radius * std::cos(angle), radius * std::sin(angle), height});
      fan.triangles.push_back({0, 1 + i, 1 + (i + 1) % 26});
    }
    add("fan of 26 faces " + std::to_string(turn), fan);
  }
  // Vertices of many faces, whose refreshes keep their edges' least dot
  // products: a zigzag fan of 64 faces around a raised centre, where
  // opposite faces fold and neighbouring faces tie, and spheres whose poles
  // have 40 faces.
  {
    LodTestMesh fan{{{0, 0, 0.6f}}, {}};
    for (int i = 0; i < 64; ++i) {
      const float angle = 6.2831853f * float(i) / 64.0f;
      fan.positions.push_back({std::cos(angle), std::sin(angle), i % 2 ? 0.3f : -0.3f});
      fan.triangles.push_back({0, 1 + i, 1 + (i + 1) % 64});
    }
    add("zigzag fan of 64 faces", fan);
  }
  for (unsigned seed = 1; seed <= 2; ++seed) {
    add("sphere with poles of 40 faces " + std::to_string(seed), Jitter(MakeSphere(9, 40, 0.1f), 0.03f, seed));
  }
  // A shallow cone of 48 faces around its tip, in a band down to an open
  // rim: the tip costs more than the ring around it, so the ring collapses
  // first and the tip is refreshed again and again as its faces change; the
  // ring zigzags in the second form, so that some of those changes fold.
  for (float zigzag : {0.0f, 0.35f}) {
    LodTestMesh cone{{{0, 0, 0.5f}}, {}};
    const int n = 48;
    for (int ring = 1; ring <= 2; ++ring) {
      for (int i = 0; i < n; ++i) {
        const float angle = 6.2831853f * float(i) / float(n);
        const float lift = ring == 1 && i % 2 ? zigzag : 0.0f;
        cone.positions.push_back({float(ring) * std::cos(angle), float(ring) * std::sin(angle),
                                  0.5f - 0.5f * float(ring) + lift});
      }
    }
    for (int i = 0; i < n; ++i) {
      const int32_t a = 1 + i, b = 1 + (i + 1) % n;
      cone.triangles.push_back({0, a, b});
      cone.triangles.push_back({a, a + n, b + n});
      cone.triangles.push_back({a, b + n, b});
    }
    for (unsigned seed = 1; seed <= 2; ++seed) {
      add("cone of 48 faces, zigzag " + std::to_string(zigzag) + ", " + std::to_string(seed),
          Jitter(cone, 0.02f, seed));
    }
  }
  add("open tube", MakeTube(6, 9));
  add("huge bumpy grid", Scaled(MakeGrid(6, 6, [](int x, int y) { return float((x * 7 + y * 3) % 4) * 0.3f; }),
                                1e8f));
  add("huge sphere", Scaled(MakeSphere(5, 8, 0.2f), 1e9f));
  add("overflowing sphere", Scaled(MakeSphere(4, 7, 0.2f), 1e30f));  // normals not a number
  for (unsigned seed = 1; seed <= 4; ++seed) {
    add("jittered grid " + std::to_string(seed), Jitter(MakeGrid(9, 9), 0.3f, seed));
    add("jittered sphere " + std::to_string(seed), Jitter(MakeSphere(8, 12, 0.1f), 0.05f, seed));
  }
  add("jittered tube", Jitter(MakeTube(8, 7), 0.1f, 9));

  // Non-manifold and degenerate input.
  LodTestMesh odd = MakeGrid(5, 5, [](int x, int y) { return 0.2f * float(x * y % 3); });
  odd.positions.push_back({2, 2, 3});      // 25: a fin on the edge 6-7
  odd.positions.push_back({9, 9, 9});      // 26: unused
  odd.positions.push_back({1, 1, 0});      // 27: on top of vertex 6
  odd.triangles.push_back({6, 7, 25});
  odd.triangles.push_back({7, 6, 25});     // the fin again, facing the other way
  odd.triangles.push_back({12, 12, 13});
  odd.triangles.push_back({18, 17, 18});
  odd.triangles.push_back({20, 21, 27});
  odd.triangles.push_back({0, 1, 5});      // a copy of an existing face
  add("non-manifold and degenerate", odd);
  LodTestMesh coincident = MakeGrid(6, 6);
  coincident.positions[14] = coincident.positions[15];
  coincident.positions[8] = coincident.positions[9] = coincident.positions[2];
  add("coincident vertices", coincident);
  add("tilted flat grid", Tilted(MakeGrid(9, 7)));
  for (int pages = 3; pages <= 4; ++pages) {
    add("book of " + std::to_string(pages), MakeBook(pages));
    for (unsigned seed = 1; seed <= 2; ++seed) {
      add("jittered book of " + std::to_string(pages), Jitter(MakeBook(pages), 0.05f, seed));
    }
  }

  std::mt19937 random(17);
  for (int soup = 0; soup < 3; ++soup) {
    LodTestMesh mesh = Jitter(LodTestMesh{std::vector<Vec3>(40), {}}, 2.0f, 100 + soup);
    std::uniform_int_distribution<int32_t> corner(0, 39);
    for (int t = 0; t < 70; ++t) mesh.triangles.push_back({corner(random), corner(random), corner(random)});
    add("random soup " + std::to_string(soup), mesh);
  }
  return meshes;
}

// The real form's order of the mesh is valid and the same as the
// straightforward form's.
void ExpectSameAsTheStraightforwardForm(const LodTestMesh& mesh) {
  CollapseResult fast = ComputeCollapseOrder(mesh.positions, mesh.triangles);
  CollapseResult reference = collapse_reference::ComputeCollapseOrder(mesh.positions, mesh.triangles);
  ExpectValidOrder(fast, mesh.positions.size());
  EXPECT_EQ(fast.permutation, reference.permutation);
  EXPECT_EQ(fast.collapseMap, reference.collapseMap);
  EXPECT_EQ(fast.minResolution, reference.minResolution);
}

TEST_F(CollapseMap, AgreesWithTheStraightforwardForm) {
  for (const auto& [name, mesh] : AgreementMeshes()) {
    SCOPED_TRACE(name);
    ExpectSameAsTheStraightforwardForm(mesh);
  }
}

// A mesh of more vertices than fit the cache takes the path that asks for
// the likely next vertex early; most of them are left unused here, so that
// the straightforward form stays quick.
TEST_F(CollapseMap, LargeMeshAgreesWithTheStraightforwardForm) {
  LodTestMesh mesh = Jitter(MakeGrid(12, 12), 0.3f, 5);
  mesh.positions.resize(17000, Vec3{0.5f, 0.5f, 0.5f});
  ExpectSameAsTheStraightforwardForm(mesh);
}

using HeapOrder = std::set<std::pair<float, int32_t>>;

// Taking a copy of the heap apart from the top shows the whole order, which
// must be expected's, and the runner-up must always be the one after the
// top.
testing::AssertionResult HoldsInOrder(const CostHeap& heap, const HeapOrder& expected) {
  CostHeap copy = heap;
  size_t taken = 0;
  for (auto entry = expected.begin(); entry != expected.end(); ++entry, ++taken) {
    const auto after = std::next(entry);
    const int32_t runnerUp = after == expected.end() ? -1 : after->second;
    if (copy.Top() != entry->second || copy.RunnerUp() != runnerUp) {
      return testing::AssertionFailure() << "after taking " << taken << ": top " << copy.Top() << " runner-up "
                                         << copy.RunnerUp() << ", expected " << entry->second << " and " << runnerUp;
    }
    copy.Remove(entry->second);
  }
  if (copy.RunnerUp() != -1 || !copy.Empty()) return testing::AssertionFailure() << "entries left over";
  return testing::AssertionSuccess();
}

// A cost with many equal ones, negative ones and zeros of both signs.
float RandomCost(std::mt19937& random) {
  float cost = float(int(random() % 24) - 8);
  if (cost == 0.0f && random() % 2) cost = -0.0f;
  return cost;
}

// One random step on vertex v: a third of the time it leaves the heap,
// else it goes in or moves under a new random cost; key and expected follow.
void RandomStep(CostHeap& heap, int32_t v, std::vector<float>& key, HeapOrder& expected, std::mt19937& random) {
  if (expected.count({key[v], v})) expected.erase({key[v], v});
  if (random() % 3 == 0) {
    heap.Remove(v);
  } else {
    key[v] = RandomCost(random);
    heap.Set(v, key[v]);
    expected.insert({key[v], v});
  }
}

// Random inserts, re-keyings and removals, checked against an ordered set
// after every step; on few vertices, and on enough for a heap three levels
// deep.
TEST_F(CollapseMap, CostHeapKeepsTheLeastFirst) {
  for (const auto& [n, steps] : {std::pair{16, 5000}, std::pair{300, 600}}) {
    CostHeap heap;
    heap.Reset(n);
    std::vector<float> key(n, 0.0f);
    HeapOrder expected;
    std::mt19937 random(5);
    for (int step = 0; step < steps; ++step) {
      int32_t v = static_cast<int32_t>(random() % n);
      RandomStep(heap, v, key, expected, random);
      ASSERT_EQ(heap.Contains(v), expected.count({key[v], v}) == 1);
      ASSERT_TRUE(HoldsInOrder(heap, expected)) << "n " << n << " step " << step;
    }
  }
}

// A heap built in one go from vertices in no order: empty, one entry, one
// or two full groups of children and a few more, and three levels; it
// holds exactly those vertices in order, and later inserts, re-keyings and
// removals find every vertex in its place.
TEST_F(CollapseMap, CostHeapBuiltInOneGoKeepsTheLeastFirst) {
  for (int32_t filed : {0, 1, 2, 8, 9, 10, 17, 73, 300}) {
    SCOPED_TRACE(filed);
    const int32_t n = 2 * filed + 3;
    std::mt19937 random(static_cast<unsigned>(filed) + 1);
    std::vector<int32_t> vertices(n);
    for (int32_t v = 0; v < n; ++v) vertices[v] = v;
    std::shuffle(vertices.begin(), vertices.end(), random);
    vertices.resize(filed);
    std::vector<float> key(n, 0.0f), costs;
    HeapOrder expected;
    for (int32_t v : vertices) {
      key[v] = RandomCost(random);
      costs.push_back(key[v]);
      expected.insert({key[v], v});
    }
    CostHeap heap;
    heap.Reset(5);  // whatever it held before goes
    heap.Set(4, 1.0f);
    heap.Build(n, vertices, costs);
    for (int32_t v = 0; v < n; ++v) ASSERT_EQ(heap.Contains(v), expected.count({key[v], v}) == 1) << "vertex " << v;
    ASSERT_TRUE(HoldsInOrder(heap, expected));
    for (int step = 0; step < 60; ++step) {
      int32_t v = vertices.empty() || random() % 4 == 0 ? static_cast<int32_t>(random() % n)
                                                        : vertices[random() % vertices.size()];
      RandomStep(heap, v, key, expected, random);
      ASSERT_TRUE(HoldsInOrder(heap, expected)) << "step " << step;
    }
  }
}

// Surface 0: a single triangle of model vertices 4, 5, 6; surface 1: empty;
// surface 2: a flat 4 x 4 grid whose vertex 5 hangs on bone 1, which frame 1
// lifts, so that its order depends on the frame.
SkeletalModel SurfaceModel() {
  SkeletalModel model = MakeModel(2, 2);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) AddVertex(model, {float(x), float(y), 0}, y * 4 + x == 5 ? 1 : 0);
  }
  model.frames[1].boneTransforms[1].origin = {0, 0, 0.6f};
  AddSurface(model, "tri", 1);
  AddSurfaceTriangle(model, 0, 4, 5, 6);
  AddSurface(model, "empty", 2);
  AddSurface(model, "grid", 3);
  LodTestMesh grid = MakeGrid(4, 4);
  for (const auto& t : grid.triangles) AddSurfaceTriangle(model, 2, t[0], t[1], t[2]);
  return model;
}

TEST_F(CollapseMap, SurfacesAreRewritten) {
  SkeletalModel model = SurfaceModel();
  const Surface grid = model.surfaces[2];
  auto orderInFrame = [&](int frame) {
    std::vector<Vec3> positions;
    for (const SkinVertex& v : grid.vertices) {
      Vec3 p = v.weights[0].offset;
      if (v.weights[0].boneIndex == 1) p = Add(p, model.frames[frame].boneTransforms[1].origin);
      positions.push_back(p);
    }
    return ComputeCollapseOrder(positions, grid.triangles);
  };
  CollapseResult expected = orderInFrame(1);
  ASSERT_NE(expected.permutation, orderInFrame(0).permutation);

  BuildCollapseMaps(model, 1, false);

  const Surface& tri = model.surfaces[0];
  EXPECT_EQ(tri.vertices[0].sourceIndex, 6);
  EXPECT_EQ(tri.vertices[1].sourceIndex, 5);
  EXPECT_EQ(tri.vertices[2].sourceIndex, 4);
  EXPECT_EQ(tri.triangles, (Triangles{{2, 1, 0}}));
  EXPECT_EQ(tri.collapseMap, (std::vector<int32_t>{0, 0, 1}));
  EXPECT_EQ(tri.minLodVertices, 3);

  EXPECT_EQ(model.surfaces[1].numVertices, 0);
  EXPECT_TRUE(model.surfaces[1].collapseMap.empty());
  EXPECT_EQ(model.surfaces[1].minLodVertices, 0);

  const Surface& after = model.surfaces[2];
  ASSERT_EQ(after.vertices.size(), grid.vertices.size());
  for (size_t i = 0; i < grid.vertices.size(); ++i) {
    EXPECT_EQ(after.vertices[expected.permutation[i]].sourceIndex, grid.vertices[i].sourceIndex);
  }
  ASSERT_EQ(after.triangles.size(), grid.triangles.size());
  for (size_t t = 0; t < grid.triangles.size(); ++t) {
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(after.triangles[t][k], expected.permutation[grid.triangles[t][k]]);
    }
  }
  EXPECT_EQ(after.collapseMap, expected.collapseMap);
  EXPECT_EQ(after.minLodVertices, expected.minResolution);
}

// Every field a vertex holds (its weights in use, normal, source index and
// texture coordinates) travels with it to its new place, on a surface long
// enough for the moves to read ahead and with 0 to 4 weights per vertex.
TEST_F(CollapseMap, VerticesMoveWithAllTheirFields) {
  SkeletalModel model = MakeModel(3, 1);
  const LodTestMesh sphere = MakeSphere(9, 12, 0.08f);
  for (size_t i = 0; i < sphere.positions.size(); ++i) {
    const int v = AddVertex(model, sphere.positions[i], int(i % 3));
    SkinVertex& vertex = model.vertices[v];
    vertex.numWeights = int32_t(i % 5);
    for (int w = 1; w < vertex.numWeights; ++w) {
      vertex.weights[w] = {(v + w) % 3, {float(w), float(i), -1}, 0.125f * w};
    }
    vertex.normal = {float(i), 0.5f, -2.0f * float(i)};
    vertex.texCoord[0] = 0.25f * float(i);
    vertex.texCoord[1] = -float(i);
  }
  AddSurface(model, "skin", 0);
  for (const auto& t : sphere.triangles) AddSurfaceTriangle(model, 0, t[0], t[1], t[2]);
  const std::vector<SkinVertex> before = model.surfaces[0].vertices;
  ASSERT_GT(before.size(), 64u);

  BuildCollapseMaps(model, 0, false);

  const std::vector<SkinVertex>& after = model.surfaces[0].vertices;
  ASSERT_EQ(after.size(), before.size());
  // Each model vertex has one copy in the surface: its source index finds it.
  std::vector<int> copyOf(model.vertices.size(), -1), seen(before.size(), 0);
  for (size_t k = 0; k < before.size(); ++k) copyOf[before[k].sourceIndex] = int(k);
  for (size_t k = 0; k < after.size(); ++k) {
    const SkinVertex& moved = after[k];
    ASSERT_TRUE(moved.sourceIndex >= 0 && size_t(moved.sourceIndex) < copyOf.size());
    const int from = copyOf[moved.sourceIndex];
    ASSERT_GE(from, 0);
    ++seen[from];
    const SkinVertex& original = before[from];
    ASSERT_EQ(moved.numWeights, original.numWeights) << "place " << k;
    for (int w = 0; w < moved.numWeights; ++w) {
      EXPECT_EQ(moved.weights[w].boneIndex, original.weights[w].boneIndex) << "place " << k;
      EXPECT_EQ(moved.weights[w].offset, original.weights[w].offset) << "place " << k;
      EXPECT_EQ(moved.weights[w].weight, original.weights[w].weight) << "place " << k;
    }
    EXPECT_EQ(moved.normal, original.normal) << "place " << k;
    EXPECT_EQ(moved.texCoord[0], original.texCoord[0]) << "place " << k;
    EXPECT_EQ(moved.texCoord[1], original.texCoord[1]) << "place " << k;
  }
  for (int count : seen) EXPECT_EQ(count, 1);
}

TEST_F(CollapseMap, VerboseReportOnlyWhenAsked) {
  SkeletalModel model;
  {
    VerboseOutput verbose(true);
    model = SurfaceModel();
    EXPECT_EQ(CaptureOutput([&] { BuildCollapseMaps(model, 0, false); }), "");
    model = SurfaceModel();
    std::string out = CaptureOutput([&] { BuildCollapseMaps(model, 0, true); });
    EXPECT_EQ(out, "tri: collapse map, 3 verts, 3 min res\n"
                   "empty: collapse map, 0 verts, 0 min res\n"
                   "grid: collapse map, 16 verts, " +
                       std::to_string(model.surfaces[2].minLodVertices) + " min res\n");
  }
  model = SurfaceModel();
  EXPECT_EQ(CaptureOutput([&] { BuildCollapseMaps(model, 0, true); }), "");
}

}  // namespace
