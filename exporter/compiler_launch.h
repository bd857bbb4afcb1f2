// The command line of the compiler launch (the launch itself is
// SkelExporter::LaunchCompiler).
#ifndef EXPORTER_COMPILER_LAUNCH_H_
#define EXPORTER_COMPILER_LAUNCH_H_

#include <string>

namespace tavlin {

// Wraps text in double quotes so that the command line gives it back as one
// argument: backslashes before a quote are doubled, quotes escaped.
std::string QuoteArgument(const std::string& text);

}  // namespace tavlin

#endif  // EXPORTER_COMPILER_LAUNCH_H_
