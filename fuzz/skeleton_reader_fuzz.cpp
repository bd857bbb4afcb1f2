// Feeds arbitrary bytes to the skeleton text reader (and so to the
// tokenizer). A fatal error is a normal answer; anything else that goes
// wrong is a finding.
#include <cstddef>
#include <cstdint>
#include <optional>

#include "compiler/console.h"
#include "compiler/model/skeletal_model.h"
#include "compiler/read/skeleton_reader.h"
#include "fuzz/fuzz_support.h"

using namespace corvask;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SilenceStandardOutput();
  // The first byte, when it is a digit, asks for frame subsampling.
  std::optional<float> fps;
  if (size > 0 && data[0] >= '1' && data[0] <= '9') fps = static_cast<float>(data[0] - '0');
  std::string path = ScratchDir() + "/body.skl";
  WriteBytes(path, data, size);
  SkeletalModel model;
  try {
    LoadSkeleton(model, path, fps);
  } catch (const FatalError&) {
  }
  return 0;
}
