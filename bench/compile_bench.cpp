// A whole compile to MDS of a generated character: about 4,000 vertices,
// 8,000 triangles in one material, 60 bones and 500 or 2,000 frames (the
// argument). BM_Compile runs the program's entry point, BM_CompileNoLod the
// same with -nolod (the difference is the level-of-detail stage as a user
// pays it); BM_CompileByStage runs the same stages one by one and reports
// the CPU milliseconds each took as counters: the stage table.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "compiler/stages/bone_normalisation.h"
#include "compiler/stages/bone_pruning.h"
#include "compiler/lod/collapse_map.h"
#include "compiler/driver.h"
#include "compiler/stages/frame_bounds.h"
#include "compiler/write/mds_writer.h"
#include "compiler/stages/placement.h"
#include "compiler/model/pose.h"
#include "compiler/settings.h"
#include "compiler/read/settings_file.h"
#include "compiler/read/skeleton_reader.h"
#include "compiler/stages/surface_builder.h"
#include "compiler/stages/tags.h"
#include "compiler/stages/weight_reduction.h"

using namespace corvask;

namespace {

constexpr int kGrid = 64;  // 64 x 64 vertices, 63 x 63 x 2 triangles
constexpr int kBones = 60;

// A wavy sheet hung on a chain of bones that sway over the animation.
std::string GenerateSkeleton(int frames) {
  // The text is built with one reusable 256-byte line buffer, and each snprintf result is appended
  // before the buffer is refilled. Every record below fits in that size.
  std::string text;
  char line[256];
  text += "SKELETON\nVERSION 1\nNUMMATERIALS 1\nMATERIAL 0 skin\n";
  std::snprintf(line, sizeof line, "NUMBONES %d\n", kBones);
  text += line;
  for (int b = 0; b < kBones; ++b) {
    // Each bone's parent is the bone before it, so bone 0 gets parent -1 and the 60 bones form one
    // chain.
    std::snprintf(line, sizeof line, "BONE %d %d bone%02d\n", b, b - 1, b);
    text += line;
  }
  std::snprintf(line, sizeof line, "NUMVERTS %d\n", kGrid * kGrid);
  text += line;
  for (int v = 0; v < kGrid * kGrid; ++v) {
    int row = v / kGrid, column = v % kGrid;
    // Rows are spread over bones by row * 60 / 64, so row 32 goes to bone 30 and row 63 to bone
    // 59. Four bones therefore carry two rows. The last bone has no successor, so its vertices
    // give both weights to bone 59.
    int bone = row * kBones / kGrid;
    int next = bone + 1 < kBones ? bone + 1 : bone;
    float x = static_cast<float>(column), y = 0.3f * std::sin(0.2f * static_cast<float>(column + row));
    // Here kGrid / kBones is 64 / 60 = 1 in integer division, so z is row % 2 and alternates
    // between 0 and 1 from row to row.
    float z = static_cast<float>(row % (kGrid / kBones + 1));
    std::snprintf(line, sizeof line, "VERT %d\nNORMAL 0 1 0\nBONES 2\n", v);
    text += line;
    // The two weights, 0.7 and 0.3, sum to 1. The second offset sits one unit lower in z than the
    // first.
    std::snprintf(line, sizeof line, "BONE %d 0.7 %f %f %f\nBONE %d 0.3 %f %f %f\n", bone, x, y, z, next, x, y,
                  z - 1.0f);
    text += line;
  }
  int faces = (kGrid - 1) * (kGrid - 1) * 2;
  std::snprintf(line, sizeof line, "NUMFACES %d\n", faces);
  text += line;
  for (int row = 0; row + 1 < kGrid; ++row) {
    for (int column = 0; column + 1 < kGrid; ++column) {
      // Corners a and b lie on one row, and c and d on the next. The quad is split into triangles
      // (a, c, b) and (b, c, d). Texture coordinates use column / 64 and row / 64, so they stop at
      // 63/64 rather than 1.
      int a = row * kGrid + column, b = a + 1, c = a + kGrid, d = c + 1;
      float s0 = static_cast<float>(column) / kGrid, s1 = static_cast<float>(column + 1) / kGrid;
      float t0 = static_cast<float>(row) / kGrid, t1 = static_cast<float>(row + 1) / kGrid;
      std::snprintf(line, sizeof line, "TRI 0 %d %f %f %d %f %f %d %f %f\n", a, s0, t0, c, s0, t1, b, s1, t0);
      text += line;
      std::snprintf(line, sizeof line, "TRI 0 %d %f %f %d %f %f %d %f %f\n", b, s1, t0, c, s0, t1, d, s1, t1);
      text += line;
    }
  }
  std::snprintf(line, sizeof line, "FRAMERATE 30\nNUMFRAMES %d\n", frames);
  text += line;
  for (int f = 0; f < frames; ++f) {
    std::snprintf(line, sizeof line, "FRAME %d\n", f);
    text += line;
    for (int b = 0; b < kBones; ++b) {
      // Each bone turns about Z at its own rate, for example 0.002 * 500 * 5 = 5 radians for bone
      // 4 at frame 500. The X and Y rows written below are that rotation, and Z stays fixed. The
      // offset's x term repeats every 30 frames, and its z is the bone number.
      float angle = 0.002f * static_cast<float>(f) * static_cast<float>(b % 5 + 1);
      float c = std::cos(angle), s = std::sin(angle);
      std::snprintf(line, sizeof line, "BONE %d\nOFFSET %f %f %f\nX %f %f 0\nY %f %f 0\nZ 0 0 1\n", b,
                    0.1f * static_cast<float>(f % 30), 0.0f, static_cast<float>(b), c, s, -s, c);
      text += line;
    }
  }
  text += "END\n";
  return text;
}

// Sends the compiler's messages to /dev/null while it lives.
class QuietOutput {
 public:
  // The original stdout descriptor is kept in saved_. Stdout is flushed before the swap so that
  // text printed earlier still reaches the real output and is not lost to /dev/null.
  QuietOutput() : saved_(dup(1)) {
    std::fflush(stdout);
    int null = open("/dev/null", O_WRONLY);
    // Once dup2 has pointed descriptor 1 at /dev/null, the extra descriptor from open is no longer
    // needed and is closed.
    dup2(null, 1);
    close(null);
  }
  // This flush pushes the compiler's buffered messages into /dev/null before descriptor 1 is
  // restored. Otherwise they would appear on the real output after the object dies.
  ~QuietOutput() {
    std::fflush(stdout);
    dup2(saved_, 1);
    close(saved_);
  }

 private:
  int saved_;
};

// The model of the given frame count, written once per run.
std::string ModelPath(int frames) {
  // The set lives for the whole process, so each frame count's files are written on the first
  // request only. Later calls just return the path, which has no extension.
  static std::set<int> written;
  std::string dir = (std::filesystem::temp_directory_path() / "corvask_compile_bench").string();
  std::string model = dir + "/big" + std::to_string(frames);
  if (written.insert(frames).second) {
    std::filesystem::create_directories(dir);
    // Each ofstream is a temporary, so it is closed, and the file complete, by the end of its
    // statement.
    std::ofstream(model + ".skl") << GenerateSkeleton(frames);
    std::ofstream(model + ".skd") << "VERSION 1\nNUMSPINEBONES 1\n\"bone10\" 0.5\nLODFRAME -1\n"
                                     "LODSCALE 1.0\nLODBIAS 0.0\n";
  }
  return model;
}

// The arguments are taken by value so the strings outlive the loop. argv holds pointers into them,
// which is only valid while args is unchanged.
void RunCompile(benchmark::State& state, std::vector<std::string> args) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  // The redirection is set up once, before the timed loop, so its cost falls outside every
  // iteration.
  QuietOutput quiet;
  for (auto _ : state) {
    if (RunCompiler(static_cast<int>(argv.size()), argv.data()) != 0) state.SkipWithError("compile failed");
  }
}

void BM_Compile(benchmark::State& state) {
  // The benchmark argument, 500 or 2000, chooses the frame count and so the model file.
  RunCompile(state, {"corvask", ModelPath(static_cast<int>(state.range(0))), "-force"});
}
BENCHMARK(BM_Compile)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_CompileNoLod(benchmark::State& state) {
  RunCompile(state, {"corvask", ModelPath(static_cast<int>(state.range(0))), "-force", "-nolod"});
}
BENCHMARK(BM_CompileNoLod)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);

// This reads CPU time for the whole process, not wall time, in milliseconds. For example, 2 s plus
// 500,000,000 ns gives 2500.
double CpuMilliseconds() {
  timespec now;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) * 1e-6;
}

void BM_CompileByStage(benchmark::State& state) {
  std::string source = ModelPath(static_cast<int>(state.range(0))) + ".skl";
  std::string destination = ModelPath(static_cast<int>(state.range(0))) + "_stages.mds";
  std::vector<std::pair<const char*, double>> totals;
  // On the first iteration each stage appends its entry at its index. Later iterations only add to
  // that entry, so the stages must run in the same order every time.
  auto timed = [&](size_t index, const char* name, auto&& stage) {
    double start = CpuMilliseconds();
    stage();
    double ms = CpuMilliseconds() - start;
    if (totals.size() <= index) totals.emplace_back(name, 0.0);
    totals[index].second += ms;
  };
  QuietOutput quiet;
  // Default settings stand in for the values a run without command-line options would have.
  const Settings settings;  // a run without options
  for (auto _ : state) {
    // A fresh model is made for each iteration. Its construction and release count toward the
    // benchmark's own time but not toward any stage counter.
    SkeletalModel model;
    size_t i = 0;
    timed(i++, "read", [&] { LoadSkeleton(model, source, settings.fps); });
    timed(i++, "placement", [&] {
      TurnModel(model);
      ScaleModel(model, 1.0f);
    });
    timed(i++, "weights", [&] { ReduceWeights(model, settings.maxBones, settings.weightThreshold); });
    timed(i++, "normalise", [&] { NormaliseBoneFrames(model); });
    timed(i++, "surfaces", [&] { BuildSurfaces(model); });
    timed(i++, "tags", [&] { BuildTags(model, settings.originName.Text()); });
    timed(i++, "prune", [&] { PruneBones(model, settings.originName.Text(), settings.ignoreFlags); });
    timed(i++, "settings", [&] { ReadSettingsFile(model, source); });
    timed(i++, "normals", [&] { ComputeVertexNormals(model); });
    // This runs after the settings stage, so it takes whatever lodFrame the stages before it left
    // in the model.
    timed(i++, "lod", [&] { BuildCollapseMaps(model, model.lodFrame, true); });
    timed(i++, "bounds", [&] { ComputeFrameBounds(model, settings.originName.Text()); });
    timed(i++, "write", [&] { WriteMds(model, destination, settings.loop); });
  }
  // Each counter is the average per iteration. For example, a "read" total of 3000 ms over 10
  // iterations reports read_ms as 300.
  for (const auto& [name, total] : totals) {
    state.counters[std::string(name) + "_ms"] = total / static_cast<double>(state.iterations());
  }
}
BENCHMARK(BM_CompileByStage)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace
