#include "compiler/command_line.h"

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "compiler/console.h"
#include "compiler/paths.h"
#include "compiler/read/secondary_inputs.h"

namespace corvask {

using namespace common;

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

// Decimal integer up to the first character that cannot continue it; no
// number gives 0. Values beyond 32 bits are clamped.
int32_t ToInt(const char* text) {
  long value = std::strtol(text, nullptr, 10);
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(value);
}

double ToReal(const char* text) { return std::strtod(text, nullptr); }

// printf to standard output once -verbose has been read.
void Say(const Settings& settings, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Say(const Settings& settings, const char* format, ...) {
  if (!settings.verbose) return;
  va_list args;
  va_start(args, format);
  std::vfprintf(stdout, format, args);
  va_end(args);
}

// The settings being read, and the names given to -dest, -uv, -bones and
// -uvb, from which the paths are made once every option is read.
struct Reading {
  Settings settings;
  const char* dest = nullptr;
  const char* surfaces = nullptr;
  const char* bones = nullptr;
  const char* both = nullptr;
};

// One option found on the command line, as its reader sees it.
struct OptionAt {
  const char* name;  // as the table spells it
  int argc;
  const char* const* argv;
  int position;  // of the option itself

  // The argument n places after the option, or nullptr past the end.
  const char* After(int n) const { return position + n < argc ? argv[position + n] : nullptr; }

  // The argument after the option; without one the usage is fatal.
  const char* Value() const {
    const char* value = After(1);
    if (value == nullptr) Fatal("Option %s needs a value.  Usage:\n%s", name, kUsage);
    return value;
  }
};

void ReadVerbose(Reading& r, const OptionAt&) {
  r.settings.verbose = true;
  std::printf(" Verbose mode enabled.\n");
}

void ReadForce(Reading& r, const OptionAt&) {
  r.settings.rebuild = true;
  std::printf(" forced no timecheck performed.\n");
}

void ReadMaxBones(Reading& r, const OptionAt& at) {
  r.settings.maxBones = ToInt(at.Value());
  Say(r.settings, " maxbones set at %d.\n", r.settings.maxBones);
}

void ReadWeightThreshold(Reading& r, const OptionAt& at) {
  r.settings.weightThreshold = static_cast<float>(ToReal(at.Value()));
  Say(r.settings, " weightthreshold set at %f.\n", r.settings.weightThreshold);
}

void ReadFps(Reading& r, const OptionAt& at) {
  r.settings.fps = static_cast<float>(ToReal(at.Value()));
  Say(r.settings, " frames per second set at %f.\n", *r.settings.fps);
}

void ReadScale(Reading& r, const OptionAt& at) {
  r.settings.scale = ToReal(at.Value());
  Say(r.settings, " scale set at %f.\n", r.settings.scale);
}

// The offset is given as x y z and kept turned like the model: (-y, x, z).
void ReadOffset(Reading& r, const OptionAt& at) {
  if (at.After(3) == nullptr) Fatal("Not enough arguments for -offset.  Usage: -offset x y z\n");
  float x = static_cast<float>(ToReal(at.After(1)));
  float y = static_cast<float>(ToReal(at.After(2)));
  float z = static_cast<float>(ToReal(at.After(3)));
  Vec3& offset = r.settings.offset;
  offset = Vec3{-y, x, z};
  Say(r.settings, " offset set to (%f %f %f).\n", offset.x, offset.y, offset.z);
}

// -origin as the last argument names no origin at all.
void ReadOrigin(Reading& r, const OptionAt& at) {
  const char* value = at.After(1);
  r.settings.originName = value != nullptr ? value : "";
  Say(r.settings, " origin set to %s.\n", r.settings.originName.Text());
}

// The names go to the main model and to the secondary one, and the console
// names the file once for each: before reading it and after.
void ReadIgnore(Reading& r, const OptionAt& at) {
  const char* value = at.Value();
  std::printf(" reading ignore file %s.\n", value);
  r.settings.ignoreNames = ReadIgnoreFile(value);
  std::printf(" reading ignore file %s.\n", value);
}

void ReadDestDir(Reading& r, const OptionAt& at) {
  r.settings.destDir = DestinationDirectory(at.Value());
  Say(r.settings, "Destination directory changed to %s.\n", r.settings.destDir.c_str());
}

void ReadDest(Reading& r, const OptionAt& at) { r.dest = at.Value(); }
void ReadSurfaceFile(Reading& r, const OptionAt& at) { r.surfaces = at.Value(); }
void ReadBonesFile(Reading& r, const OptionAt& at) { r.bones = at.Value(); }
void ReadBothFiles(Reading& r, const OptionAt& at) { r.both = at.Value(); }

// An option: its name, how many arguments after it belong to it, and what
// reading it does. A flag sets its member of Settings and shows its message
// in verbose mode; every other option has a reader.
struct Option {
  const char* name;
  int values;
  bool Settings::*flag;
  const char* message;
  void (*read)(Reading& reading, const OptionAt& at);
};

// Every option, in the order the options are read and their messages shown.
const Option kOptions[] = {
    {"-verbose", 0, nullptr, nullptr, ReadVerbose},
    {"-reverse", 0, &Settings::reverse, " Animation will be reversed.\n", nullptr},
    {"-nolod", 0, &Settings::noLod, " No LOD map created.\n", nullptr},
    {"-zeroy", 0, &Settings::zeroY, " Delta Y movement will be zeroed.\n", nullptr},
    {"-zerox", 0, &Settings::zeroX, " Delta X movement will be zeroed.\n", nullptr},
    {"-zeroz", 0, &Settings::zeroZ, " Delta Z movement will be zeroed.\n", nullptr},
    {"-noclampz", 0, &Settings::noClampZ, " Delta Z movement will not be clamped.\n", nullptr},
    {"-loop", 0, &Settings::loop, " Looping enabled.  Last frame of animation will not be exported.\n", nullptr},
    {"-clearz", 0, &Settings::clearZ, " Delta Z movement will be cleared after vertices are moved.\n", nullptr},
    {"-cleary", 0, &Settings::clearY, " Delta Y movement will be cleared after vertices are moved.\n", nullptr},
    {"-clearx", 0, &Settings::clearX, " Delta X movement will be cleared after vertices are moved.\n", nullptr},
    {"-clearxy", 0, &Settings::clearXY, " Delta XY movement will be cleared after vertices are moved.\n", nullptr},
    {"-noorigin", 0, &Settings::noOrigin, " Origin is being ignored.\n", nullptr},
    {"-force", 0, nullptr, nullptr, ReadForce},
    {"-baseframe", 0, &Settings::baseFrame, " Baseframe export.\n", nullptr},
    {"-md4", 0, &Settings::md4, " MD4 export.\n", nullptr},
    {"-mds", 0, &Settings::mds, " MDS export.\n", nullptr},
    {"-ignoreflags", 0, &Settings::ignoreFlags, " Ignoring flags when removing bones.\n", nullptr},
    {"-maxbones", 1, nullptr, nullptr, ReadMaxBones},
    {"-weightthreshold", 1, nullptr, nullptr, ReadWeightThreshold},
    {"-fps", 1, nullptr, nullptr, ReadFps},
    {"-scale", 1, nullptr, nullptr, ReadScale},
    {"-offset", 3, nullptr, nullptr, ReadOffset},
    {"-origin", 1, nullptr, nullptr, ReadOrigin},
    {"-ignore", 1, nullptr, nullptr, ReadIgnore},
    {"-destdir", 1, nullptr, nullptr, ReadDestDir},
    {"-dest", 1, nullptr, nullptr, ReadDest},
    {"-uv", 1, nullptr, nullptr, ReadSurfaceFile},
    {"-bones", 1, nullptr, nullptr, ReadBonesFile},
    {"-uvb", 1, nullptr, nullptr, ReadBothFiles},
};

// The table entry an argument spells (letter case aside), or nullptr.
const Option* LookUpOption(const char* argument) {
  for (const Option& option : kOptions) {
    if (CompareNoCase(argument, option.name) == 0) return &option;
  }
  return nullptr;
}

// Prints a warning for each argument after the model name that starts with
// "-" and is neither an option of the table nor a value that follows one,
// in command-line order.
void WarnAboutUnknownOptions(int argc, const char* const* argv) {
  std::vector<bool> isValue(argc, false);
  for (int i = 1; i < argc; ++i) {
    if (const Option* option = LookUpOption(argv[i])) {
      for (int v = 1; v <= option->values && i + v < argc; ++v) isValue[i + v] = true;
    }
  }
  for (int i = 2; i < argc; ++i) {
    if (argv[i][0] == '-' && !isValue[i] && LookUpOption(argv[i]) == nullptr) {
      std::printf(" >> Warning: unknown option %s ignored\n", argv[i]);
    }
  }
}

}  // namespace

int FindOption(int argc, const char* const* argv, const char* option) {
  for (int i = 1; i < argc; ++i) {
    if (CompareNoCase(argv[i], option) == 0) return i;
  }
  return 0;
}

Settings ReadCommandLine(int argc, const char* const* argv) {
  if (argc < 2) Fatal("%s", kUsage);
  Reading reading;
  Settings& s = reading.settings;
  for (const Option& option : kOptions) {
    int position = FindOption(argc, argv, option.name);
    if (position == 0) continue;
    if (option.flag != nullptr) {
      s.*option.flag = true;
      Say(s, "%s", option.message);
    } else {
      option.read(reading, OptionAt{option.name, argc, argv, position});
    }
  }

  s.source = SourcePath(argv[1]);
  s.destination = DestinationPath(s.destDir, reading.dest, s.source, s.baseFrame, s.md4);
  const char* surfaces = reading.surfaces != nullptr ? reading.surfaces : reading.both;
  const char* bones = reading.bones != nullptr ? reading.bones : reading.both;
  if (surfaces != nullptr) s.surfaceFile = SecondaryPath(surfaces);
  if (bones != nullptr) s.bonesFile = SecondaryPath(bones);

  WarnAboutUnknownOptions(argc, argv);
  return s;
}

}  // namespace corvask
