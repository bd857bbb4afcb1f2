// Pictures and glTF export of a generated character of about 3,900 model
// vertices (5,500 surface vertices, 7,300 triangles, 30 frames), made by the
// example generator and compiled to MDS once. Each picture benchmark draws
// the whole image (posing, sorting, filling); BM_PoseOnly, the skinning of
// one frame without drawing, is the anchor measured in the same run.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "compiler/driver.h"
#include "formats/animated_model.h"
#include "formats/model_files.h"
#include "tools/inspect/gltf_export.h"
#include "tools/inspect/picture.h"
#include "tools/inspect/picture_scene.h"

using namespace corvask;

namespace {

// The model is built once per process by a static initializer. The example generator runs through
// the shell, the result is compiled with stdout silenced, and the MDS is loaded. Any failure
// aborts, because no benchmark here can run without the model.
const AnimatedModel& Model() {
  static const AnimatedModel model = [] {
    std::string dir = (std::filesystem::temp_directory_path() / "corvask_picture_bench").string();
    std::filesystem::create_directories(dir);
    // The directory is quoted with single quotes so a temporary path with spaces survives the
    // shell. The generator's output is discarded.
    std::string command = std::string(CORVASK_MAKE_EXAMPLE) + " '" + dir + "' --segments 104 --name crowd >/dev/null";
    if (std::system(command.c_str()) != 0) std::abort();
    std::vector<std::string> args = {"corvask", dir + "/crowd", "-force"};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    std::fflush(stdout);
    // Stdout is flushed before and after the swap so that no buffered text crosses between the
    // real output and /dev/null.
    int saved = dup(1), null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    int status = RunCompiler(static_cast<int>(argv.size()), argv.data());
    std::fflush(stdout);
    dup2(saved, 1);
    close(null);
    close(saved);
    std::string bytes;
    AnimatedModel loaded;
    // LoadAnimatedModel reports success as an empty string. Any message, a failed compile or an
    // unreadable file aborts.
    if (status != 0 || !LoadFileBytes(dir + "/crowd.mds", bytes) || LoadAnimatedModel(bytes, loaded) != "") std::abort();
    return loaded;
  }();
  return model;
}

void BM_PoseOnly(benchmark::State& state) {
  const AnimatedModel& model = Model();
  // The scene is handed to DoNotOptimize so that the posing work cannot be dropped as unused.
  for (auto _ : state) benchmark::DoNotOptimize(BuildCellScene(model, 7, LodChoice{}));
}
BENCHMARK(BM_PoseOnly)->Unit(benchmark::kMillisecond);

void BM_Picture(benchmark::State& state) {
  const AnimatedModel& model = Model();
  PictureRequest request;
  // The benchmark argument chooses the picture kind. Bones and tags are drawn in every kind.
  request.kind = static_cast<PictureKind>(state.range(0));
  request.bones = request.tags = true;
  request.fileName = "crowd.mds";
  for (auto _ : state) {
    Picture picture;
    if (DrawPicture(model, request, picture) != "") state.SkipWithError("not drawn");
    benchmark::DoNotOptimize(picture.surface.get());
  }
  // The triangle counter sums every surface of the loaded model, so the figures can be read per
  // triangle.
  int triangles = 0;
  for (const ModelSurface& surface : model.surfaces) triangles += static_cast<int>(surface.triangles.size());
  state.counters["triangles"] = triangles;
}
// 0 one frame, 1 contact sheet of 8 frames, 2 the level-of-detail row.
BENCHMARK(BM_Picture)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_PictureWithPng(benchmark::State& state) {
  const AnimatedModel& model = Model();
  std::string path = (std::filesystem::temp_directory_path() / "corvask_picture_bench" / "frame.png").string();
  PictureRequest request;
  for (auto _ : state) {
    Picture picture;
    // The timing covers drawing with a default request plus PNG encoding and writing. Each
    // iteration overwrites the same file.
    DrawPicture(model, request, picture);
    if (SavePicturePng(picture, path) != "") state.SkipWithError("not saved");
  }
}
BENCHMARK(BM_PictureWithPng)->Unit(benchmark::kMillisecond);

void BM_Gltf(benchmark::State& state) {
  const AnimatedModel& model = Model();
  std::string path = (std::filesystem::temp_directory_path() / "corvask_picture_bench" / "crowd.glb").string();
  for (auto _ : state) {
    // Each iteration writes the whole file again to the same path.
    if (WriteGltf(model, GltfExportOptions{}, path) != "") state.SkipWithError("not written");
  }
}
BENCHMARK(BM_Gltf)->Unit(benchmark::kMillisecond);

}  // namespace
