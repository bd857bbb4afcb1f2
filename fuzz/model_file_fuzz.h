// What the inspection command does with a model file, for the fuzz targets
// of the three readers: parse, and for a consistent file build the posed
// view and print the summary (to nowhere). An inconsistency is a normal
// answer; anything else that goes wrong is a finding.
#ifndef FUZZ_MODEL_FILE_FUZZ_H_
#define FUZZ_MODEL_FILE_FUZZ_H_

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "formats/animated_model.h"
#include "formats/model_files.h"

// A stream that swallows the summaries.
inline std::FILE* NullStream() {
  static std::FILE* stream = std::fopen("/dev/null", "w");
  return stream;
}

template <typename File>
void InspectModelBytes(const uint8_t* data, size_t size, std::string (*parse)(const std::string&, File&),
                       std::string (*pose)(const File&, corvask::AnimatedModel&),
                       void (*summary)(std::FILE*, const File&, bool)) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  File file;
  if (!parse(bytes, file).empty()) return;
  corvask::AnimatedModel model;
  if (!pose(file, model).empty()) return;
  summary(NullStream(), file, size % 2 == 0);
}

#endif  // FUZZ_MODEL_FILE_FUZZ_H_
