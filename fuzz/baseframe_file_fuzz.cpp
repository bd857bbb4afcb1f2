// Feeds arbitrary bytes to the base frame reader as the inspection command
// does.
#include "fuzz/model_file_fuzz.h"
#include "tools/inspect/summary.h"

using namespace corvask;

namespace {
// The base frame summary lists no frames, so it takes no choice of them.
void Summary(std::FILE* out, const BaseFrameFile& file, bool) { PrintBaseFrameSummary(out, file); }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  InspectModelBytes<BaseFrameFile>(data, size, ParseBaseFrame, AnimatedModelFromBaseFrame, Summary);
  return 0;
}
