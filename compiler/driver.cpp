#include "compiler/driver.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>

#include "common/little_endian.h"
#include "compiler/write/baseframe_writer.h"
#include "compiler/stages/bone_normalisation.h"
#include "compiler/stages/bone_pruning.h"
#include "compiler/lod/collapse_map.h"
#include "compiler/command_line.h"
#include "compiler/console.h"
#include "compiler/stages/frame_bounds.h"
#include "compiler/write/md4_writer.h"
#include "compiler/write/mds_writer.h"
#include "compiler/stages/placement.h"
#include "compiler/model/pose.h"
#include "compiler/read/secondary_inputs.h"
#include "compiler/settings.h"
#include "compiler/read/settings_file.h"
#include "compiler/model/skeletal_model.h"
#include "compiler/read/skeleton_reader.h"
#include "compiler/stages/surface_builder.h"
#include "compiler/stages/tags.h"
#include "compiler/stages/weight_reduction.h"

namespace corvask {

using namespace common;

namespace {

// Whether the destination must be built again. An existing destination is
// kept only when it is at least as new as every input and starts with the
// identifier and version this program expects of it.
bool NeedsRebuild(const Settings& settings) {
  bool rebuild = settings.rebuild;
  int32_t sourceTime = FileTime(settings.source);
  int32_t destinationTime = FileTime(settings.destination);
  if (!rebuild && destinationTime > 0) {
    FileHandle file = OpenForReading(settings.destination);
    char identifier[4];
    ReadExactly(file.get(), identifier, 4);
    const char* expected = settings.baseFrame ? "SKL " : "SKAN";
    if (std::memcmp(identifier, expected, 4) != 0) {
      std::printf(" file identitifier differs, regrabbing.\n");
      rebuild = true;
    }
    uint8_t version[4];
    ReadExactly(file.get(), version, 4);
    if (LoadLittle32(version) != 3) {
      std::printf(" version numbers differ, regrabbing.\n");
      rebuild = true;
    }
  }
  if (destinationTime < sourceTime) rebuild = true;
  if (!settings.surfaceFile.empty() && FileTime(settings.surfaceFile) > destinationTime) rebuild = true;
  if (!settings.bonesFile.empty() && FileTime(settings.bonesFile) > destinationTime) rebuild = true;
  return rebuild;
}

// The build: every stage in its fixed order on the main model, then one
// writer. The secondary model holds the surface file, then the bones file.
void Build(const Settings& settings) {
  SkeletalModel model;
  SkeletalModel secondary;
  model.ignoreList = settings.ignoreNames;
  secondary.ignoreList = settings.ignoreNames;
  LoadSkeleton(model, settings.source, settings.fps);
  if (!settings.surfaceFile.empty()) {
    Verbose("Grabbing surfaces from %s.\n", settings.surfaceFile.c_str());
    LoadSkeleton(secondary, settings.surfaceFile, settings.fps);
    GrabSurfaces(model, secondary);
  }
  if (!settings.bonesFile.empty()) {
    Verbose("Merging bones from %s.\n", settings.bonesFile.c_str());
    LoadSkeleton(secondary, settings.bonesFile, settings.fps);
    MergeBones(model, secondary);
  }

  TurnModel(model);
  ScaleModel(model, static_cast<float>(settings.scale));
  if (settings.reverse) ReverseFrames(model);
  ReduceWeights(model, settings.maxBones, settings.weightThreshold);
  NormaliseBoneFrames(model);
  BuildSurfaces(model);
  BuildTags(model, settings.originName.Text());
  PruneBones(model, settings.originName.Text(), settings.ignoreFlags);
  ReadSettingsFile(model, settings.source);

  ComputeVertexNormals(model);
  if (settings.baseFrame) {
    if (!settings.noLod) BuildCollapseMaps(model, 0, false);
    ListSurfaces(model);
    WriteBaseFrame(model, settings.destination, settings.originName.Text());
    return;
  }
  if (!settings.noLod) BuildCollapseMaps(model, model.lodFrame, true);
  ListSurfaces(model);
  ComputeFrameBounds(model, settings.originName.Text());
  if (settings.md4) {
    WriteMd4(model, settings.destination, settings.loop);
  } else {
    WriteMds(model, settings.destination, settings.loop);
  }
}

int Run(int argc, char** argv) {
  const Settings settings = ReadCommandLine(argc, argv);
  VerboseOutput verbose(settings.verbose);

  if (!FileExists(settings.source)) Fatal("File '%s' not found", settings.source.c_str());
  // A pipe or device where the output belongs is neither read by the
  // up-to-date check (a pipe would block it) nor replaced by the writer. A
  // directory there goes the ordinary way: the up-to-date check cannot read
  // it, and the writer cannot open it.
  namespace fs = std::filesystem;
  std::error_code error;
  fs::file_status destination = fs::status(FileSystemPath(settings.destination), error);
  if (fs::exists(destination) && !fs::is_regular_file(destination) && !fs::is_directory(destination)) {
    Fatal("Error opening %s: not a regular file", settings.destination.c_str());
  }
  if (!NeedsRebuild(settings)) {
    Verbose(" destination is newer than source, skipping.\n");
    return 0;
  }
  Build(settings);
  return 0;
}

}  // namespace

int RunCompiler(int argc, char** argv) {
  int status;
  try {
    status = Run(argc, argv);
  } catch (const FatalError& error) {
    std::printf("%s%s\n", kErrorBanner, error.what());
    status = 1;
  } catch (const std::bad_alloc&) {
    std::printf("%sOut of memory\n", kErrorBanner);
    status = 1;
  }
  std::fflush(stdout);
  return status;
}

}  // namespace corvask
