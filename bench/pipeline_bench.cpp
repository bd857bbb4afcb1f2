// Time per processing stage on a generated model of about 4,000 vertices,
// 8,000 triangles, 60 bones and 500 frames. Each stage runs on a copy of the
// model as the stages before it left it; the copy is made outside the timing.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

#include "compiler/stages/bone_normalisation.h"
#include "compiler/stages/bone_pruning.h"
#include "compiler/stages/frame_bounds.h"
#include "compiler/stages/placement.h"
#include "compiler/model/pose.h"
#include "compiler/stages/surface_builder.h"
#include "compiler/stages/tags.h"
#include "compiler/stages/weight_reduction.h"

using namespace corvask;
using namespace common;

namespace {

// These give 63 * 64 = 4032 grid vertices and 62 * 63 * 2 = 7812 grid triangles. The two markers
// add six vertices and two triangles.
constexpr int kColumns = 63;
constexpr int kRows = 64;
constexpr int kBones = 60;
constexpr int kFrames = 500;

// Bones sit on an 8-wide layout spaced 4 apart, so bone 13 is at (20, 4). The origin's z climbs in
// steps of 0.05 up to 1.95 and repeats every 40 frames. The turn rate varies with bone % 7, and
// the mirrored bones are 7, 22, 37 and 52.
BoneTransform BonePose(int bone, int frame) {
  float angle = 0.01f * static_cast<float>(frame) * static_cast<float>(bone % 7 + 1);
  float c = std::cos(angle), s = std::sin(angle);
  BoneTransform t;
  t.origin = {static_cast<float>(bone % 8) * 4.0f, static_cast<float>(bone / 8) * 4.0f,
              0.05f * static_cast<float>(frame % 40)};
  t.axisX = {c, s, 0};
  t.axisY = {-s, c, 0};
  // Every fifteenth bone is mirrored, so winding repair has work to do.
  t.axisZ = {0, 0, bone % 15 == 7 ? -1.0f : 1.0f};
  return t;
}

// The offset is the position relative to the bone's frame-0 origin, multiplied by that pose's
// axes. Frame 0 must therefore be filled before any vertex is added.
BoneWeight WeightAt(const SkeletalModel& model, int bone, const Vec3& position, float weight) {
  const BoneTransform& t = model.frames[0].boneTransforms[bone];
  return {bone, MultiplyVector(t.Axes(), Subtract(position, t.origin)), weight};
}

// The three weights sum to 0.695 + 0.3 + 0.005 = 1. The last one is below the 0.01 threshold the
// weight stage is given. Vertices get consecutive indices, and invalidVertexMarks grows in step
// with the vertex list.
int AddGeneratedVertex(SkeletalModel& model, const Vec3& position, int bone) {
  SkinVertex vertex;
  vertex.numWeights = 3;
  vertex.weights[0] = WeightAt(model, bone, position, 0.695f);
  vertex.weights[1] = WeightAt(model, (bone + 1) % kBones, position, 0.3f);
  vertex.weights[2] = WeightAt(model, (bone + 2) % kBones, position, 0.005f);  // dropped
  vertex.sourceIndex = model.numVertices;
  model.vertices.push_back(vertex);
  model.invalidVertexMarks.push_back(0);
  return model.numVertices++;
}

// Texture coordinates come from the vertex index. Vertex 100 lies in column 37 and row 1, so it
// gets (37/63, 1/64).
void AddGeneratedTriangle(SkeletalModel& model, int material, int a, int b, int c) {
  Triangle triangle;
  triangle.materialNumber = material;
  const int corners[3] = {a, b, c};
  for (int k = 0; k < 3; ++k) {
    triangle.corners[k].vertexIndex = corners[k];
    triangle.corners[k].texCoord[0] = static_cast<float>(corners[k] % kColumns) / kColumns;
    triangle.corners[k].texCoord[1] = static_cast<float>(corners[k] / kColumns) / kRows;
  }
  model.triangles.push_back(triangle);
  ++model.numTriangles;
}

void AddSurfaceRecord(SkeletalModel& model, const char* name, int material) {
  Surface surface;
  surface.materialNumber = material;
  CopyName(surface.name, name);
  model.surfaces.push_back(surface);
  ++model.numSurfaces;
}

SkeletalModel GenerateModel() {
  SkeletalModel model;
  CopyName(model.name, "generated.skl");
  model.numBones = kBones;
  model.bones.resize(kBones);
  for (int b = 0; b < kBones; ++b) {
    char name[32];
    std::snprintf(name, sizeof name, "bone%d", b);
    CopyName(model.bones[b].name, name);
    // The parent is (b - 1) / 2, so bones 1 and 2 hang on 0, and 3 and 4 on 1. The bones form a
    // binary tree where every parent has a lower index than its children.
    model.bones[b].parentIndex = b == 0 ? -1 : (b - 1) / 2;
  }
  model.numFrames = kFrames;
  model.frames.resize(kFrames);
  for (int f = 0; f < kFrames; ++f) {
    Frame& frame = model.frames[f];
    frame.boneTransforms.resize(kBones);
    for (int b = 0; b < kBones; ++b) frame.boneTransforms[b] = BonePose(b, f);
    // The bounds start cleared, ready for the bounds stage to fill them.
    ClearBounds(frame.boundsMin, frame.boundsMax);
  }

  // A wavy grid, each vertex hung on the bones nearest its column band.
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kColumns; ++c) {
      Vec3 position = {0.5f * c, 0.5f * r, std::sin(0.3f * c) * std::cos(0.2f * r)};
      // The vertex's bone is picked by its 8-by-8 block. For example, c = 20 and r = 17 give 2 +
      // 16 = 18.
      AddGeneratedVertex(model, position, (c / 8 + 8 * (r / 8)) % kBones);
    }
  }
  for (int r = 0; r + 1 < kRows; ++r) {
    for (int c = 0; c + 1 < kColumns; ++c) {
      int v = r * kColumns + c;
      AddGeneratedTriangle(model, 0, v, v + 1, v + kColumns);
      AddGeneratedTriangle(model, 0, v + 1, v + kColumns + 1, v + kColumns);
    }
  }
  // A tag marker and the origin marker, one triangle each.
  int t = AddGeneratedVertex(model, {0, 0, 5}, 3);
  AddGeneratedVertex(model, {2, 0, 5}, 3);
  AddGeneratedVertex(model, {0, 1, 5}, 3);
  AddGeneratedTriangle(model, 1, t, t + 1, t + 2);
  int o = AddGeneratedVertex(model, {0, 0, 0}, 0);
  AddGeneratedVertex(model, {3, 0, 0}, 0);
  AddGeneratedVertex(model, {0, 1, 0}, 0);
  AddGeneratedTriangle(model, 2, o, o + 1, o + 2);

  // The surface records' material numbers, 0, 1 and 2, match the materials given to the grid, tag
  // and origin triangles.
  AddSurfaceRecord(model, "skin", 0);
  AddSurfaceRecord(model, "tag_weapon", 1);
  AddSurfaceRecord(model, "origin", 2);
  return model;
}

using Stage = std::function<void(SkeletalModel&)>;

// The stages in the order the driver runs them, every one of them, with the
// options' default values ("origin", 8 bones, 0.01) and a scale of 2.
const std::vector<Stage>& Stages() {
  // The BM_ wrappers below refer to these stages by position, 0 to 9. Inserting or moving a stage
  // changes which one each wrapper times.
  static const std::vector<Stage> stages = {
      TurnModel,
      [](SkeletalModel& m) { ScaleModel(m, 2.0f); },
      ReverseFrames,
      [](SkeletalModel& m) { ReduceWeights(m, 8, 0.01f); },
      NormaliseBoneFrames,
      BuildSurfaces,
      [](SkeletalModel& m) { BuildTags(m, "origin"); },
      [](SkeletalModel& m) { PruneBones(m, "origin", false); },
      ComputeVertexNormals,
      [](SkeletalModel& m) { ComputeFrameBounds(m, "origin"); },
  };
  return stages;
}

// The model as the stages before stage `index` leave it.
const SkeletalModel& ModelBefore(size_t index) {
  // Eleven models are kept. Entry i is the model before stage i, and the last one is the model
  // after every stage. Each entry is made by copying the one before and applying one stage, all on
  // the first call.
  static std::vector<SkeletalModel> snapshots;
  if (snapshots.empty()) {
    snapshots.push_back(GenerateModel());
    for (const Stage& stage : Stages()) {
      snapshots.push_back(snapshots.back());
      stage(snapshots.back());
    }
  }
  return snapshots[index];
}

void RunStage(benchmark::State& state, size_t index) {
  const SkeletalModel& input = ModelBefore(index);
  for (auto _ : state) {
    state.PauseTiming();
    // The copy is made with timing paused, so only the stage itself is measured.
    SkeletalModel model = input;
    state.ResumeTiming();
    Stages()[index](model);
    benchmark::DoNotOptimize(model.numBones);
    state.PauseTiming();
    // Assigning an empty model frees the copy's storage while timing is paused.
    model = SkeletalModel{};  // release outside the timing
    state.ResumeTiming();
  }
}

void BM_TurnModel(benchmark::State& state) { RunStage(state, 0); }
void BM_ScaleModel(benchmark::State& state) { RunStage(state, 1); }
void BM_ReverseFrames(benchmark::State& state) { RunStage(state, 2); }
void BM_ReduceWeights(benchmark::State& state) { RunStage(state, 3); }
void BM_NormaliseBoneFrames(benchmark::State& state) { RunStage(state, 4); }
void BM_BuildSurfaces(benchmark::State& state) { RunStage(state, 5); }
void BM_BuildTags(benchmark::State& state) { RunStage(state, 6); }
void BM_PruneBones(benchmark::State& state) { RunStage(state, 7); }
void BM_ComputeVertexNormals(benchmark::State& state) { RunStage(state, 8); }
void BM_ComputeFrameBounds(benchmark::State& state) { RunStage(state, 9); }

// One frame's skinning, the inner step of the tag and bounds stages.
void BM_ComputeFramePositions(benchmark::State& state) {
  // This uses the model after normals and before bounds, the state the bounds stage sees.
  const SkeletalModel& model = ModelBefore(9);
  FramePose pose;
  int frame = 0;
  for (auto _ : state) {
    ComputeFramePositions(model, frame, pose);
    benchmark::DoNotOptimize(pose.positions.data());
    // The frame index steps through all 500 frames in turn, so no single pose is measured over and
    // over.
    frame = (frame + 1) % model.numFrames;
  }
}

}  // namespace

BENCHMARK(BM_TurnModel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScaleModel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReverseFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReduceWeights)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NormaliseBoneFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildSurfaces)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildTags)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PruneBones)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ComputeVertexNormals)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ComputeFrameBounds)->Unit(benchmark::kMillisecond);
// One frame's skinning takes far less time than a whole stage, so it is reported in microseconds.
BENCHMARK(BM_ComputeFramePositions)->Unit(benchmark::kMicrosecond);
