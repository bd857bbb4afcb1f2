// The collapse order on full-size surfaces: the real form, the
// straightforward reference form, and meshoptimizer's simplifier taking the
// same surface all the way down, as the peer to measure against. BM_LodStage
// runs the whole level-of-detail stage of the compiler (pose, collapse
// order, reordering of the surface) on a model made of the same surface:
// what a compile costs more than the same compile with -nolod.
#include <benchmark/benchmark.h>
#include <meshoptimizer.h>

#include <cfloat>

#include "compiler/lod/collapse_map.h"
#include "compiler/lod/collapse_order.h"
#include "tests/collapse_meshes.h"
#include "tests/collapse_reference.h"

using namespace corvask;
using namespace common;

namespace {

// A closed sphere with ridges: 4094 vertices, 8184 triangles.
const LodTestMesh& BumpySphere() {
  static const LodTestMesh mesh = MakeBumpySphere(false);
  return mesh;
}

// An open 64 x 64 height field with gentle waves: 4096 vertices, 7938
// triangles.
const LodTestMesh& OpenGrid() {
  static const LodTestMesh mesh = MakeWavyGrid(false);
  return mesh;
}

// The same shapes at about 64,000 vertices.
const LodTestMesh& BigSphere() {
  static const LodTestMesh mesh = MakeBumpySphere(true);
  return mesh;
}

const LodTestMesh& BigGrid() {
  static const LodTestMesh mesh = MakeWavyGrid(true);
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

// A one-bone, one-frame model whose only surface is the mesh, each vertex
// hung on the bone at its position.
SkeletalModel MeshModel(const LodTestMesh& mesh) {
  SkeletalModel model;
  model.numBones = 1;
  model.bones.resize(1);
  model.numFrames = 1;
  model.frames.resize(1);
  model.frames[0].boneTransforms.resize(1);
  BoneTransform& t = model.frames[0].boneTransforms[0];
  t.axisX = {1, 0, 0};
  t.axisY = {0, 1, 0};
  t.axisZ = {0, 0, 1};
  Surface surface;
  CopyName(surface.name, "skin");
  for (size_t i = 0; i < mesh.positions.size(); ++i) {
    SkinVertex vertex;
    vertex.numWeights = 1;
    vertex.weights[0].weight = 1.0f;
    vertex.weights[0].offset = mesh.positions[i];
    vertex.sourceIndex = static_cast<int32_t>(i);
    model.vertices.push_back(vertex);
    surface.vertices.push_back(vertex);
    surface.collapseMap.push_back(static_cast<int32_t>(i));
  }
  model.numVertices = static_cast<int32_t>(mesh.positions.size());
  surface.numVertices = model.numVertices;
  surface.triangles = mesh.triangles;
  surface.numTriangles = static_cast<int32_t>(mesh.triangles.size());
  model.surfaces.push_back(surface);
  model.numSurfaces = 1;
  return model;
}

void BM_LodStage(benchmark::State& state, MeshSource source) {
  const SkeletalModel input = MeshModel(source());
  // Made once and refilled by assignment, which keeps the lists' storage:
  // making and freeing a model is no part of the stage (a compile with
  // -nolod pays it as well), and on the large surfaces it costs several
  // milliseconds.
  SkeletalModel model;
  for (auto _ : state) {
    state.PauseTiming();
    model = input;
    state.ResumeTiming();
    BuildCollapseMaps(model, 0, false);
    benchmark::DoNotOptimize(model.surfaces[0].collapseMap.data());
  }
  SetCounters(state, source());
}

BENCHMARK_CAPTURE(BM_LodStage, bumpy_sphere, BumpySphere)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LodStage, open_grid, OpenGrid)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LodStage, big_sphere, BigSphere)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LodStage, big_grid, BigGrid)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CollapseOrder, big_sphere, BigSphere)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MeshoptSimplify, big_sphere, BigSphere)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CollapseOrder, big_grid, BigGrid)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MeshoptSimplify, big_grid, BigGrid)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CollapseOrder, bumpy_sphere, BumpySphere)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CollapseOrderReference, bumpy_sphere, BumpySphere)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MeshoptSimplify, bumpy_sphere, BumpySphere)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CollapseOrder, open_grid, OpenGrid)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CollapseOrderReference, open_grid, OpenGrid)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MeshoptSimplify, open_grid, OpenGrid)->Unit(benchmark::kMillisecond);

}  // namespace
