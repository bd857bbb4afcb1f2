// Feeds arbitrary bytes to the MD4 reader as the inspection command does.
#include "fuzz/model_file_fuzz.h"
#include "tools/inspect/summary.h"

using namespace corvask;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  InspectModelBytes<Md4File>(data, size, ParseMd4, AnimatedModelFromMd4, PrintMd4Summary);
  return 0;
}
