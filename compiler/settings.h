// The process-wide settings made from the command line. The driver fills
// them once at start; the stages read them directly.
#ifndef COMPILER_SETTINGS_H_
#define COMPILER_SETTINGS_H_

#include <cstdint>
#include <string>

#include "common/text_string.h"
#include "common/vec_math.h"

struct Settings {
  int32_t verbose = 0;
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
  bool fpsGiven = false;
  float fps = 0.0f;
  double scale = 1.0;
  Vec3 offset;
  TextString originName = "origin";
  std::string destDir;
};

extern Settings gSettings;

#endif  // COMPILER_SETTINGS_H_
