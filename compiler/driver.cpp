#include "compiler/driver.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "common/little_endian.h"
#include "compiler/write/baseframe_writer.h"
#include "compiler/stages/bone_normalisation.h"
#include "compiler/stages/bone_pruning.h"
#include "compiler/lod/collapse_map.h"
#include "compiler/console.h"
#include "compiler/stages/frame_bounds.h"
#include "compiler/write/md4_writer.h"
#include "compiler/write/mds_writer.h"
#include "compiler/paths.h"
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

namespace {

const char kUsage[] =
    "corvask animname [-uv filename] [-force] [-scale num] [-dest name]\n"
    "                 [-ignore filename] [-origin originname] [-reverse]\n"
    "                 [-verbose] [-nolod] [-noclampz] [-zeroz] [-noorigin]\n"
    "                 [-clearz] [-clearxy] [-baseframe] [-maxbones num]\n"
    "                 [-weightthreshold num] [-md4] [-mds] [-bones filename]\n"
    "                 [-offset x y z] [-clearx] [-cleary] [-loop]\n"
    "                 [-zerox] [-zeroy] [-uvb filename] [-destdir dirname]\n"
    "                 [-ignoreflags] [-fps num]\n";

// The paths of one run, as texts: messages and the files' name fields show
// them unchanged; FileSystemPath turns them into what the file system takes.
struct BuildPaths {
  std::string source;
  std::string destination;
  std::string surfaceFile;  // empty without -uv / -uvb
  std::string bonesFile;    // empty without -bones / -uvb
};

// Every option of the table, with the number of values that follow it.
struct KnownOption {
  const char* name;
  int values;
};
const KnownOption kOptions[] = {
    {"-verbose", 0},  {"-reverse", 0},     {"-nolod", 0},     {"-zeroy", 0},   {"-zerox", 0},
    {"-zeroz", 0},    {"-noclampz", 0},    {"-loop", 0},      {"-clearz", 0},  {"-cleary", 0},
    {"-clearx", 0},   {"-clearxy", 0},     {"-noorigin", 0},  {"-force", 0},   {"-baseframe", 0},
    {"-md4", 0},      {"-mds", 0},         {"-ignoreflags", 0}, {"-maxbones", 1}, {"-weightthreshold", 1},
    {"-fps", 1},      {"-scale", 1},       {"-offset", 3},    {"-origin", 1},  {"-ignore", 1},
    {"-destdir", 1},  {"-dest", 1},        {"-uv", 1},        {"-bones", 1},   {"-uvb", 1},
};

// The table entry an argument spells (letter case aside), or nullptr.
const KnownOption* LookUpOption(const char* argument) {
  for (const KnownOption& option : kOptions) {
    if (CompareNoCase(argument, option.name) == 0) return &option;
  }
  return nullptr;
}

// Prints a warning for each argument after the model name that starts with
// "-" and is neither an option of the table nor a value that follows one,
// in command-line order.
void WarnAboutUnknownOptions() {
  const int count = ArgumentCount();
  std::vector<bool> isValue(count, false);
  for (int i = 1; i < count; ++i) {
    if (const KnownOption* option = LookUpOption(Argument(i))) {
      for (int v = 1; v <= option->values && i + v < count; ++v) isValue[i + v] = true;
    }
  }
  for (int i = 2; i < count; ++i) {
    const char* argument = Argument(i);
    if (argument[0] == '-' && !isValue[i] && LookUpOption(argument) == nullptr) {
      std::printf(" >> Warning: unknown option %s ignored\n", argument);
    }
  }
}

// Decimal integer up to the first character that cannot continue it; no
// number gives 0. Values beyond 32 bits are clamped.
int32_t ToInt(const char* text) {
  long value = std::strtol(text, nullptr, 10);
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(value);
}

double ToReal(const char* text) { return std::strtod(text, nullptr); }

// The value after an option, or nullptr when the option is absent. A value
// option given as the last argument is a usage error.
const char* OptionValue(const char* option) {
  int position = FindOption(option);
  if (position == 0) return nullptr;
  if (position + 1 >= ArgumentCount()) {
    Fatal("Option %s needs a value.  Usage:\n%s", option, kUsage);
  }
  return Argument(position + 1);
}

bool Flag(const char* option, const char* verboseMessage) {
  if (FindOption(option) == 0) return false;
  Verbose("%s", verboseMessage);
  return true;
}

// Reads the options in the fixed order of the option table, so their
// messages come in that order whatever the order on the command line.
void ReadOptions(SkeletalModel& mainModel, SkeletalModel& secondaryModel, BuildPaths& paths) {
  Settings& s = gSettings;
  if (FindOption("-verbose") != 0) {
    s.verbose = 1;
    std::printf(" Verbose mode enabled.\n");
  }
  s.reverse = Flag("-reverse", " Animation will be reversed.\n");
  s.noLod = Flag("-nolod", " No LOD map created.\n");
  s.zeroY = Flag("-zeroy", " Delta Y movement will be zeroed.\n");
  s.zeroX = Flag("-zerox", " Delta X movement will be zeroed.\n");
  s.zeroZ = Flag("-zeroz", " Delta Z movement will be zeroed.\n");
  s.noClampZ = Flag("-noclampz", " Delta Z movement will not be clamped.\n");
  s.loop = Flag("-loop", " Looping enabled.  Last frame of animation will not be exported.\n");
  s.clearZ = Flag("-clearz", " Delta Z movement will be cleared after vertices are moved.\n");
  s.clearY = Flag("-cleary", " Delta Y movement will be cleared after vertices are moved.\n");
  s.clearX = Flag("-clearx", " Delta X movement will be cleared after vertices are moved.\n");
  s.clearXY = Flag("-clearxy", " Delta XY movement will be cleared after vertices are moved.\n");
  s.noOrigin = Flag("-noorigin", " Origin is being ignored.\n");
  if (FindOption("-force") != 0) {
    s.rebuild = true;
    std::printf(" forced no timecheck performed.\n");
  }
  s.baseFrame = Flag("-baseframe", " Baseframe export.\n");
  s.md4 = Flag("-md4", " MD4 export.\n");
  if (Flag("-mds", " MDS export.\n")) s.mds = true;
  s.ignoreFlags = Flag("-ignoreflags", " Ignoring flags when removing bones.\n");

  if (const char* value = OptionValue("-maxbones")) {
    s.maxBones = ToInt(value);
    Verbose(" maxbones set at %d.\n", s.maxBones);
  }
  if (const char* value = OptionValue("-weightthreshold")) {
    s.weightThreshold = static_cast<float>(ToReal(value));
    Verbose(" weightthreshold set at %f.\n", s.weightThreshold);
  }
  if (const char* value = OptionValue("-fps")) {
    s.fpsGiven = true;
    s.fps = static_cast<float>(ToReal(value));
    Verbose(" frames per second set at %f.\n", s.fps);
  }
  if (const char* value = OptionValue("-scale")) {
    s.scale = ToReal(value);
    Verbose(" scale set at %f.\n", s.scale);
  }
  if (int position = FindOption("-offset")) {
    if (position + 3 >= ArgumentCount()) Fatal("Not enough arguments for -offset.  Usage: -offset x y z\n");
    float x = static_cast<float>(ToReal(Argument(position + 1)));
    float y = static_cast<float>(ToReal(Argument(position + 2)));
    float z = static_cast<float>(ToReal(Argument(position + 3)));
    s.offset = Vec3{-y, x, z};
    Verbose(" offset set to (%f %f %f).\n", s.offset.x, s.offset.y, s.offset.z);
  }
  if (int position = FindOption("-origin")) {
    s.originName = position + 1 < ArgumentCount() ? Argument(position + 1) : "";
    Verbose(" origin set to %s.\n", s.originName.Text());
  }
  if (const char* value = OptionValue("-ignore")) {
    ReadIgnoreFile(mainModel, value);
    ReadIgnoreFile(secondaryModel, value);
  }
  if (const char* value = OptionValue("-destdir")) {
    s.destDir = DestinationDirectory(value);
    Verbose("Destination directory changed to %s.\n", s.destDir.c_str());
  }

  paths.source = SourcePath(Argument(1));
  paths.destination = DestinationPath(s.destDir, OptionValue("-dest"), paths.source, s.baseFrame, s.md4);

  const char* uv = OptionValue("-uv");
  const char* bones = OptionValue("-bones");
  const char* both = OptionValue("-uvb");
  if (uv == nullptr) uv = both;
  if (bones == nullptr) bones = both;
  if (uv != nullptr) paths.surfaceFile = SecondaryPath(uv);
  if (bones != nullptr) paths.bonesFile = SecondaryPath(bones);
}

// Whether the destination must be built again. An existing destination is
// kept only when it is at least as new as every input and starts with the
// identifier and version this program expects of it.
bool NeedsRebuild(const BuildPaths& paths) {
  bool rebuild = gSettings.rebuild;
  int32_t sourceTime = FileTime(paths.source);
  int32_t destinationTime = FileTime(paths.destination);
  if (!rebuild && destinationTime > 0) {
    FileHandle file = OpenForReading(paths.destination);
    char identifier[4];
    ReadExactly(file.get(), identifier, 4);
    const char* expected = gSettings.baseFrame ? "SKL " : "SKAN";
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
  if (!paths.surfaceFile.empty() && FileTime(paths.surfaceFile) > destinationTime) rebuild = true;
  if (!paths.bonesFile.empty() && FileTime(paths.bonesFile) > destinationTime) rebuild = true;
  return rebuild;
}

// The build: every stage in its fixed order on the main model, then one
// writer.
void Build(SkeletalModel& model, SkeletalModel& secondary, const BuildPaths& paths) {
  LoadSkeleton(model, paths.source);
  if (!paths.surfaceFile.empty()) {
    Verbose("Grabbing surfaces from %s.\n", paths.surfaceFile.c_str());
    LoadSkeleton(secondary, paths.surfaceFile);
    GrabSurfaces(model, secondary);
  }
  if (!paths.bonesFile.empty()) {
    Verbose("Merging bones from %s.\n", paths.bonesFile.c_str());
    LoadSkeleton(secondary, paths.bonesFile);
    MergeBones(model, secondary);
  }

  TurnModel(model);
  ScaleModel(model, static_cast<float>(gSettings.scale));
  if (gSettings.reverse) ReverseFrames(model);
  ReduceWeights(model, gSettings.maxBones, gSettings.weightThreshold);
  NormaliseBoneFrames(model);
  BuildSurfaces(model);
  BuildTags(model);
  PruneBones(model);
  ReadSettingsFile(model, paths.source);

  ComputeVertexNormals(model);
  if (gSettings.baseFrame) {
    if (!gSettings.noLod) BuildCollapseMaps(model, 0, false);
    ListSurfaces(model);
    WriteBaseFrame(model, paths.destination);
    return;
  }
  if (!gSettings.noLod) BuildCollapseMaps(model, model.lodFrame, true);
  ListSurfaces(model);
  ComputeFrameBounds(model);
  if (gSettings.md4) {
    WriteMd4(model, paths.destination);
  } else {
    WriteMds(model, paths.destination);
  }
}

int Run(int argc, char** argv) {
  SetArguments(argc, argv);
  SkeletalModel mainModel;
  SkeletalModel secondaryModel;
  if (argc < 2) Fatal("%s", kUsage);

  BuildPaths paths;
  ReadOptions(mainModel, secondaryModel, paths);
  WarnAboutUnknownOptions();

  if (!FileExists(paths.source)) Fatal("File '%s' not found", paths.source.c_str());
  // A pipe or device where the output belongs is neither read by the
  // up-to-date check (a pipe would block it) nor replaced by the writer. A
  // directory there goes the ordinary way: the up-to-date check cannot read
  // it, and the writer cannot open it.
  namespace fs = std::filesystem;
  std::error_code error;
  fs::file_status destination = fs::status(FileSystemPath(paths.destination), error);
  if (fs::exists(destination) && !fs::is_regular_file(destination) && !fs::is_directory(destination)) {
    Fatal("Error opening %s: not a regular file", paths.destination.c_str());
  }
  if (!NeedsRebuild(paths)) {
    Verbose(" destination is newer than source, skipping.\n");
    return 0;
  }
  Build(mainModel, secondaryModel, paths);
  return 0;
}

}  // namespace

int RunCompiler(int argc, char** argv) {
  gSettings = Settings{};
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
