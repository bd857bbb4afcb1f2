// Reading speed of the skeleton text reader on a character of 256 bones and
// 1,000 frames (about 35 MB of text, written here the way the exporter
// writes it), beside a plain read of the same bytes into memory.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "compiler/read/skeleton_reader.h"

using namespace corvask;

namespace {

constexpr int kBones = 256;
constexpr int kFrames = 1000;
constexpr int kVertices = 3000;
constexpr int kTriangles = 5000;

// Formats one piece into a 256-byte stack line and appends as many characters as vsnprintf
// reports; the format attribute makes the compiler check each call's arguments against its format.
void Print(std::string& text, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Print(std::string& text, const char* format, ...) {
  char line[256];
  va_list args;
  va_start(args, format);
  int length = std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  text.append(line, static_cast<size_t>(length));
}

std::string MakeSkeletonText() {
  std::string text;
  // 40 << 20 is 41,943,040 bytes, more than the roughly 35 MB built here, so the appends below
  // never reallocate.
  text.reserve(40u << 20);
  Print(text, "//////////////////////////////////////////////////////////////////////////\n//\n");
  Print(text, "// Benchmark character.\n//\n");
  Print(text, "//////////////////////////////////////////////////////////////////////////\n\n");
  Print(text, "SKELETON\nVERSION %d\n\n", 1);
  Print(text, "NUMMATERIALS %d\nMATERIAL %d %s\nMATERIAL %d %s\n\n", 2, 0, "body", 1, "head");
  Print(text, "NUMBONES %d\n", kBones);
  // Bone b's parent is (b - 1) / 2, which builds a binary tree: bone 0 has parent -1, bones 1 and
  // 2 hang from 0, and bones 3 and 4 hang from 1.
  for (int b = 0; b < kBones; ++b) Print(text, "BONE %d %d Bip01 Bone%d\n", b, b == 0 ? -1 : (b - 1) / 2, b);
  Print(text, "\nNUMVERTS %d\n", kVertices);
  for (int v = 0; v < kVertices; ++v) {
    Print(text, "VERT %d\nNORMAL %f %f %f\nBONES %d\n", v, std::sin(v * 0.1), std::cos(v * 0.1), 0.0, 2);
    // Each vertex gets two bone weights, 0.75 and 0.25, on bones v % 256 and (v * 7) % 256; vertex
    // 300 uses bones 44 and 52.
    Print(text, "BONE %d %f %f %f %f\n", v % kBones, 0.75, v * 0.01, -v * 0.02, 3.5);
    Print(text, "BONE %d %f %f %f %f\n", (v * 7) % kBones, 0.25, v * 0.03, v * 0.01, -1.25);
    Print(text, "\n");
  }
  Print(text, "NUMFACES %d\n", kTriangles);
  for (int t = 0; t < kTriangles; ++t) {
    // The fields are a material (t % 2), then three corners, each an index and two floats; the
    // corners wrap modulo 3000, so t = 2999 uses 2999, 0 and 1.
    Print(text, "TRI %d %d %f %f %d %f %f %d %f %f\n", t % 2, t % kVertices, 0.1, 0.2, (t + 1) % kVertices, 0.3,
          0.4, (t + 2) % kVertices, 0.5, 0.6);
  }
  Print(text, "\nFRAMERATE %f\nNUMFRAMES %d\n", 30.0, kFrames);
  for (int f = 0; f < kFrames; ++f) {
    Print(text, "\nFRAME %d\n", f);
    for (int b = 0; b < kBones; ++b) {
      // The X and Y rows are a rotation about Z by the angle a, which changes with both frame and
      // bone, so every frame and bone differs.
      double a = f * 0.01 + b * 0.1;
      Print(text, "BONE %d\n", b);
      Print(text, "OFFSET %f %f %f\n", 10.0 * std::sin(a), -20.0 * std::cos(a), 35.0 + b * 0.5);
      Print(text, "X %f %f %f\n", std::cos(a), std::sin(a), 0.0);
      Print(text, "Y %f %f %f\n", -std::sin(a), std::cos(a), 0.0);
      Print(text, "Z %f %f %f\n", 0.0, 0.0, 1.0);
      Print(text, "\n");
    }
  }
  Print(text, "END\n");
  return text;
}

// The benchmark file, written once per run.
const std::string& SkeletonPath() {
  // A function-local static is initialized only once, so both benchmarks share one file and the
  // text is built outside any timed loop.
  static const std::string path = [] {
    std::string file = (std::filesystem::temp_directory_path() / "corvask_bench_character.skl").string();
    std::string text = MakeSkeletonText();
    FILE* out = std::fopen(file.c_str(), "wb");
    std::fwrite(text.data(), 1, text.size(), out);
    std::fclose(out);
    return file;
  }();
  return path;
}

void BM_ReadBytes(benchmark::State& state) {
  const std::string& path = SkeletonPath();
  size_t size = std::filesystem::file_size(path);
  std::vector<char> buffer(size);
  // Every iteration opens, reads and closes the file, so this is the baseline cost of getting the
  // bytes into memory.
  for (auto _ : state) {
    FILE* in = std::fopen(path.c_str(), "rb");
    size_t count = std::fread(buffer.data(), 1, size, in);
    std::fclose(in);
    benchmark::DoNotOptimize(count);
    benchmark::DoNotOptimize(buffer.data());
  }
  // Iterations times file size lets the report show a throughput that can be compared directly
  // with BM_LoadSkeleton.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}
BENCHMARK(BM_ReadBytes)->Unit(benchmark::kMillisecond);

void BM_LoadSkeleton(benchmark::State& state) {
  const std::string& path = SkeletonPath();
  size_t size = std::filesystem::file_size(path);
  // One model, declared outside the timed loop, is passed to every load.
  SkeletalModel model;
  for (auto _ : state) {
    LoadSkeleton(model, path, std::nullopt);
    benchmark::DoNotOptimize(model.frames.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
  // The file size in decimal megabytes, reported beside the timings.
  state.counters["MB"] = static_cast<double>(size) / 1e6;
}
BENCHMARK(BM_LoadSkeleton)->Unit(benchmark::kMillisecond);

}  // namespace
