// Exports through the plug-in, loaded from the plugins folder and driven
// through the host layer as the host program drives it, with prompts
// suppressed so that no dialog opens.
//
// BM_ExportCharacter: a 10,000-vertex grid skinned to 60 bones (six chains
// of ten under one root, two weights per vertex) over 1,000 frames, one key
// per bone and frame.
// BM_ExportChain/2000 and /4000: a chain of 30 bones, one key per bone and
// frame; the two figures show how export time grows with the frames.
// BM_WorldTransforms: the world transform of every bone of the character at
// every sample tick, as the export asks for them; BM_WorldTransformsAnchor
// does the same with the straightforward evaluation (the keys scanned from
// the first, the parent chain composed again for every node), for a
// side-by-side figure in the same run.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "exporter/host/host_plugin.h"
#include "exporter/host/host_user.h"
#include "exporter/host_program/plugin_loader.h"
#include "exporter/host_program/scene_file.h"

using namespace host;

namespace {

constexpr int kTicksPerFrame = 160;

std::string Number(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.4f", value);
  return text;
}

// One key per frame: each bone swings about its own axis and its length
// breathes a little, so that rotations, positions and scales all vary.
std::string BoneKeys(int bone, int frames, double length) {
  std::string keys = "[";
  for (int f = 0; f < frames; ++f) {
    double phase = 0.05 * f + 0.3 * bone;
    if (f > 0) keys += ",";
    keys += "{\"tick\":" + std::to_string(f * kTicksPerFrame) + ",\"position\":[0,0," +
            Number(length * (1.0 + 0.01 * std::sin(phase))) + "],\"rotation\":[" +
            Number(std::cos(0.7 * bone)) + "," + Number(std::sin(0.7 * bone)) + ",0.5," +
            Number(30.0 * std::sin(phase)) + "]}";
  }
  return keys + "]";
}

std::string BoneName(int bone) { return "Bip01 Node" + std::to_string(bone); }

// parentOf(b) names the parent of bone b (none for b = 0). The mesh is a
// grid of side x side vertices; each vertex is weighted to two bones.
template <typename ParentOf>
std::string SceneText(int bones, ParentOf parentOf, int frames, int side) {
  std::string nodes;
  for (int b = 0; b < bones; ++b) {
    if (b > 0) nodes += ",\n";
    nodes += "{\"name\":\"" + BoneName(b) + "\",\"kind\":\"bone\"";
    if (b > 0) nodes += ",\"parent\":\"" + BoneName(parentOf(b)) + "\"";
    nodes += ",\"keys\":" + BoneKeys(b, frames, b == 0 ? 0.0 : 4.0) + "}";
  }
  std::string vertices, skin, faces;
  for (int v = 0; v < side * side; ++v) {
    int row = v / side, column = v % side;
    if (v > 0) vertices += ",", skin += ",";
    vertices += "[" + std::to_string(column) + ",0," + std::to_string(row) + "]";
    int bone = v % bones, next = (v / side) % bones;
    skin += "{\"blend\":[{\"bone\":\"" + BoneName(bone) + "\",\"offset\":[" + Number(0.1 * column) + ",0.5," +
            Number(0.1 * row) + "],\"weight\":0.75},{\"bone\":\"" + BoneName(next) + "\",\"offset\":[0.5," +
            Number(0.1 * column) + ",1],\"weight\":0.25}]}";
  }
  for (int row = 0; row + 1 < side; ++row) {
    for (int column = 0; column + 1 < side; ++column) {
      int a = row * side + column, b = a + 1, c = a + side, d = c + 1;
      if (!faces.empty()) faces += ",";
      faces += "{\"v\":[" + std::to_string(a) + "," + std::to_string(b) + "," + std::to_string(d) +
               "],\"smoothing\":1,\"material\":0},{\"v\":[" + std::to_string(a) + "," + std::to_string(d) + "," +
               std::to_string(c) + "],\"smoothing\":1,\"material\":0}";
    }
  }
  nodes += ",\n{\"name\":\"Skin\",\"kind\":\"mesh\",\"mesh\":{\"vertices\":[" + vertices + "],\"faces\":[" + faces +
           "]},\"skin\":{\"vertices\":[" + skin + "]}}";
  return "{\"ticksPerFrame\":" + std::to_string(kTicksPerFrame) + ",\"frameRate\":30,\"animationRange\":[0," +
         std::to_string((frames - 1) * kTicksPerFrame) + "],\"nodes\":[\n" + nodes + "\n]}";
}

std::string CharacterScene() {
  // Six chains of ten bones under the root.
  return SceneText(60, [](int b) { return (b - 1) % 10 == 0 ? 0 : b - 1; }, 1000, 100);
}

std::string ChainScene(int frames) {
  return SceneText(30, [](int b) { return b - 1; }, frames, 10);
}

ClassDesc* Plugin() {
  static ExporterPlugin plugin;
  if (plugin.classDesc == nullptr) {
    std::string error;
    if (!FindExporterPlugin(TAVLIN_PLUGINS_DIR, "skl", &plugin, &error)) {
      std::fprintf(stderr, "export_bench: %s\n", error.c_str());
      std::exit(1);
    }
  }
  return plugin.classDesc;
}

std::string TargetPath() {
  static std::string dir;
  if (dir.empty()) {
    char pattern[] = "/tmp/tavlin_bench_XXXXXX";
    const char* made = mkdtemp(pattern);
    if (made == nullptr) std::exit(1);
    dir = made;
    std::atexit([] { std::filesystem::remove_all(dir); });
  }
  return dir + "/model.skl";
}

void RunExports(benchmark::State& state, const std::string& sceneText) {
  std::unique_ptr<LoadedScene> scene = ParseScene(sceneText);
  SetStartProcesses(false);
  for (auto _ : state) {
    ResetUserSession();
    std::unique_ptr<SceneExport> exporter(static_cast<SceneExport*>(Plugin()->Create(false)));
    int answer = exporter->DoExport(TargetPath().c_str(), &scene->exportInterface, &scene->host, true, 0);
    if (answer != 1) state.SkipWithError("export failed");
  }
}

void BM_ExportCharacter(benchmark::State& state) {
  static const std::string text = CharacterScene();
  RunExports(state, text);
}
BENCHMARK(BM_ExportCharacter)->Unit(benchmark::kMillisecond);

void BM_ExportChain(benchmark::State& state) {
  RunExports(state, ChainScene(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_ExportChain)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond);

// The straightforward evaluation: keys scanned from the first, the parent
// chain composed again for every node.
Matrix3 AnchorLocal(const std::vector<TransformKey>& keys, TimeValue t) {
  if (keys.empty()) return Matrix3();
  const TransformKey* a = &keys.front();
  const TransformKey* b = a;
  if (t >= keys.back().tick) {
    a = b = &keys.back();
  } else {
    for (size_t i = 0; i + 1 < keys.size(); ++i) {
      if (t >= keys[i].tick && t < keys[i + 1].tick) {
        a = &keys[i];
        b = &keys[i + 1];
        break;
      }
    }
  }
  if (a == b || t <= a->tick) return ComposeTransform(a->position, a->rotation, a->scale);
  float f = static_cast<float>(t - a->tick) / static_cast<float>(b->tick - a->tick);
  return ComposeTransform(a->position + (b->position - a->position) * f, Slerp(a->rotation, b->rotation, f),
                          a->scale + (b->scale - a->scale) * f);
}

Matrix3 AnchorWorld(const SceneNode* node, TimeValue t) {
  Matrix3 local = AnchorLocal(node->keys.Items(), t);
  if (node->parent == nullptr || node->parent->parent == nullptr) return local;
  return local * AnchorWorld(node->parent, t);
}

template <typename Evaluate>
void RunWorldTransforms(benchmark::State& state, Evaluate evaluate) {
  static const std::unique_ptr<LoadedScene> scene = ParseScene(CharacterScene());
  std::vector<SceneNode*> bones;
  for (int b = 0; b < 60; ++b) bones.push_back(scene->scene.FindNode(BoneName(b)));
  for (auto _ : state) {
    float sum = 0;
    for (int f = 0; f < 1000; ++f) {
      for (SceneNode* bone : bones) sum += evaluate(bone, f * kTicksPerFrame).GetRow(3).z;
    }
    benchmark::DoNotOptimize(sum);
  }
}

void BM_WorldTransforms(benchmark::State& state) {
  RunWorldTransforms(state, [](SceneNode* node, TimeValue t) { return node->GetNodeTM(t); });
}
BENCHMARK(BM_WorldTransforms)->Unit(benchmark::kMillisecond);

void BM_WorldTransformsAnchor(benchmark::State& state) {
  RunWorldTransforms(state, [](SceneNode* node, TimeValue t) { return AnchorWorld(node, t); });
}
BENCHMARK(BM_WorldTransformsAnchor)->Unit(benchmark::kMillisecond);

}  // namespace
