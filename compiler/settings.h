// Everything one run of the compiler takes from its command line. The
// driver reads one Settings value from the arguments and hands each stage
// the parts it uses.
#ifndef COMPILER_SETTINGS_H_
#define COMPILER_SETTINGS_H_

#include <cstdint>
#include <optional>
#include <string>

#include "common/container.h"
#include "common/text_string.h"
#include "common/vec_math.h"

namespace corvask {

struct Settings {
  bool verbose = false;
  bool reverse = false;
  bool noLod = false;
  bool zeroX = false, zeroY = false, zeroZ = false;
  bool noClampZ = false;
  bool loop = false;
  bool clearX = false, clearY = false, clearZ = false, clearXY = false;
  bool noOrigin = false;
  bool rebuild = false;
  bool baseFrame = false;
  bool md4 = false;
  bool mds = true;
  bool ignoreFlags = false;
  int32_t maxBones = 8;
  float weightThreshold = 0.01f;
  std::optional<float> fps;  // given with -fps
  double scale = 1.0;
  common::Vec3 offset;
  common::TextString originName = "origin";
  std::string destDir;
  // The material names of the -ignore file; both models skip them.
  common::Container<common::TextString> ignoreNames;

  // The paths of the run, as texts: messages and the files' name fields show
  // them unchanged; FileSystemPath turns them into what the file system
  // takes.
  std::string source;
  std::string destination;
  std::string surfaceFile;  // empty without -uv / -uvb
  std::string bonesFile;    // empty without -bones / -uvb
};

}  // namespace corvask

#endif  // COMPILER_SETTINGS_H_
