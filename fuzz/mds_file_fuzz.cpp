// Feeds arbitrary bytes to the MDS reader as the inspection command does.
#include "fuzz/model_file_fuzz.h"
#include "tools/inspect/summary.h"

using namespace corvask;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  InspectModelBytes<MdsFile>(data, size, ParseMds, AnimatedModelFromMds, PrintMdsSummary);
  return 0;
}
