// corvask-inspect FILE [options]: prints a readable summary of a compiled
// model file (MDS, MD4 or base frame) after checking that it is consistent,
// draws pictures of it, or exports it as glTF. Errors go to standard error
// with exit status 1, and nothing is written then.
#include <cstdio>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "formats/animated_model.h"
#include "formats/model_files.h"
#include "tools/inspect/command_line.h"
#include "tools/inspect/gltf_export.h"
#include "tools/inspect/picture.h"
#include "tools/inspect/summary.h"

using namespace corvask;

namespace {

int Fail(const std::string& message) {
  std::fprintf(stderr, "corvask-inspect: %s\n", message.c_str());
  return 1;
}

// Reads and checks the file; prints the summary when asked. "" or why the
// file cannot be used.
std::string ReadModel(const std::string& path, bool printSummary, bool everyFrame, AnimatedModel& model) {
  std::string bytes;
  if (!LoadFileBytes(path, bytes)) return path + ": cannot read the file";
  std::string problem;
  switch (ModelFileKindOf(bytes)) {
    case ModelFileKind::kMds: {
      MdsFile file;
      problem = ParseMds(bytes, file);
      if (problem.empty()) problem = AnimatedModelFromMds(file, model);
      if (problem.empty() && printSummary) PrintMdsSummary(stdout, file, everyFrame);
      break;
    }
    case ModelFileKind::kMd4: {
      Md4File file;
      problem = ParseMd4(bytes, file);
      if (problem.empty()) problem = AnimatedModelFromMd4(file, model);
      if (problem.empty() && printSummary) PrintMd4Summary(stdout, file, everyFrame);
      break;
    }
    case ModelFileKind::kBaseFrame: {
      BaseFrameFile file;
      problem = ParseBaseFrame(bytes, file);
      if (problem.empty()) problem = AnimatedModelFromBaseFrame(file, model);
      if (problem.empty() && printSummary) PrintBaseFrameSummary(stdout, file);
      break;
    }
    case ModelFileKind::kUnknown:
      return path + ": not an MDS, MD4 or base-frame file";
  }
  return problem.empty() ? "" : path + ": inconsistent: " + problem;
}

std::string BaseName(const std::string& path) {
  size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The whole command; its status.
int Inspect(int argc, char** argv) {
  InspectOptions options;
  std::string problem = ParseInspectArguments(std::vector<std::string>(argv + 1, argv + argc), options);
  if (!problem.empty()) return Fail(problem + "\n" + kInspectUsage);
  if (options.help) {
    std::fputs(kInspectUsage, stdout);
    return 0;
  }
  bool writes = !options.pngPath.empty() || !options.gltfPath.empty();
  AnimatedModel model;
  problem = ReadModel(options.file, !writes, options.everyFrame, model);
  if (!problem.empty()) return Fail(problem);
  if (!options.posePath.empty()) {
    AnimatedModel poses;
    problem = ReadModel(options.posePath, false, false, poses);
    if (!problem.empty()) return Fail(problem);
    problem = TakeFramesFrom(poses, model);
    if (!problem.empty()) return Fail("--pose " + options.posePath + ": " + problem);
  }

  // Everything is checked and drawn before the first file is written. The
  // font caches go after the picture, on every way out.
  struct FontCaches {
    ~FontCaches() { ReleaseFontCaches(); }
  } fontCaches;
  Picture picture;
  if (!options.pngPath.empty()) {
    options.picture.fileName = BaseName(options.file);
    problem = DrawPicture(model, options.picture, picture);
    if (!problem.empty()) return Fail(options.file + ": " + problem);
  }
  if (!options.gltfPath.empty()) {
    problem = GltfExportProblem(model);
    if (!problem.empty()) return Fail(options.file + ": " + problem);
  }
  if (!options.pngPath.empty()) {
    problem = SavePicturePng(picture, options.pngPath);
    if (!problem.empty()) return Fail(problem);
    std::printf("%s: %d x %d picture written\n", options.pngPath.c_str(), picture.width, picture.height);
  }
  if (!options.gltfPath.empty()) {
    problem = WriteGltf(model, GltfExportOptions{options.fps}, options.gltfPath);
    if (!problem.empty()) return Fail(problem);
    std::printf("%s: glTF written, %zu frames at %g per second\n", options.gltfPath.c_str(), model.frames.size(),
                options.fps);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // The readers check every count against the file size; this is the last
  // guard, so that no input ends the program without its message.
  try {
    return Inspect(argc, argv);
  } catch (const std::bad_alloc&) {
    return Fail("out of memory");
  } catch (const std::exception& error) {
    return Fail(error.what());
  }
}
