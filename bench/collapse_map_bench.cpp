// The collapse order on full-size surfaces: the real form, the
// straightforward reference form, and meshoptimizer's simplifier taking the
// same surface all the way down, as the peer to measure against.
#include <benchmark/benchmark.h>
#include <meshoptimizer.h>

#include <cfloat>
#include <cmath>

#include "compiler/lod/collapse_order.h"
#include "tests/collapse_meshes.h"
#include "tests/collapse_reference.h"

namespace {

// A closed sphere with ridges: 4094 vertices, 8184 triangles.
const LodTestMesh& BumpySphere() {
  static const LodTestMesh mesh = MakeSphere(62, 66, 0.08f);
  return mesh;
}

// An open 64 x 64 height field with gentle waves: 4096 vertices, 7938
// triangles.
const LodTestMesh& OpenGrid() {
  static const LodTestMesh mesh =
      MakeGrid(64, 64, [](int x, int y) { return 1.5f * std::sin(x * 0.21f) * std::cos(y * 0.17f); });
  return mesh;
}

using MeshSource = const LodTestMesh& (*)();

void SetCounters(benchmark::State& state, const LodTestMesh& mesh) {
  state.counters["vertices"] = double(mesh.positions.size());
  state.counters["triangles"] = double(mesh.triangles.size());
}

void BM_CollapseOrder(benchmark::State& state, MeshSource source) {
  const LodTestMesh& mesh = source();
  int32_t minResolution = 0;
  for (auto _ : state) {
    CollapseResult result = ComputeCollapseOrder(mesh.positions, mesh.triangles);
    minResolution = result.minResolution;
    benchmark::DoNotOptimize(result.collapseMap.data());
  }
  SetCounters(state, mesh);
  state.counters["minResolution"] = minResolution;
}

void BM_CollapseOrderReference(benchmark::State& state, MeshSource source) {
  const LodTestMesh& mesh = source();
  for (auto _ : state) {
    CollapseResult result = collapse_reference::ComputeCollapseOrder(mesh.positions, mesh.triangles);
    benchmark::DoNotOptimize(result.collapseMap.data());
  }
  SetCounters(state, mesh);
}

void BM_MeshoptSimplify(benchmark::State& state, MeshSource source) {
  const LodTestMesh& mesh = source();
  std::vector<unsigned int> indices;
  for (const auto& t : mesh.triangles) indices.insert(indices.end(), t.begin(), t.end());
  std::vector<unsigned int> destination(indices.size());
  size_t left = 0;
  for (auto _ : state) {
    left = meshopt_simplify(destination.data(), indices.data(), indices.size(), &mesh.positions[0].x,
                            mesh.positions.size(), sizeof(Vec3), 0, FLT_MAX, 0, nullptr);
    benchmark::DoNotOptimize(destination.data());
  }
  SetCounters(state, mesh);
  state.counters["trianglesLeft"] = double(left / 3);
}

BENCHMARK_CAPTURE(BM_CollapseOrder, bumpy_sphere, BumpySphere)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CollapseOrderReference, bumpy_sphere, BumpySphere)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MeshoptSimplify, bumpy_sphere, BumpySphere)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CollapseOrder, open_grid, OpenGrid)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CollapseOrderReference, open_grid, OpenGrid)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MeshoptSimplify, open_grid, OpenGrid)->Unit(benchmark::kMillisecond);

}  // namespace
