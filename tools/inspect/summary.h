// The readable summary of a compiled model file on standard output.
#ifndef TOOLS_INSPECT_SUMMARY_H_
#define TOOLS_INSPECT_SUMMARY_H_

#include <cstdio>

#include "formats/model_files.h"

namespace corvask {

// everyFrame lists the bounds of every frame; otherwise the first, the last
// and the one with the largest radius (the earliest of equals).
void PrintMdsSummary(std::FILE* out, const MdsFile& file, bool everyFrame);
void PrintMd4Summary(std::FILE* out, const Md4File& file, bool everyFrame);
void PrintBaseFrameSummary(std::FILE* out, const BaseFrameFile& file);

}  // namespace corvask

#endif  // TOOLS_INSPECT_SUMMARY_H_
