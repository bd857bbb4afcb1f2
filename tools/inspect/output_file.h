// Output files written whole or not at all: the writer fills a temporary
// file beside the destination, which is moved into place only when complete.
#ifndef TOOLS_INSPECT_OUTPUT_FILE_H_
#define TOOLS_INSPECT_OUTPUT_FILE_H_

#include <string>

namespace corvask {

// A temporary path in the destination's directory, unique to this process.
std::string TemporaryPathFor(const std::string& path);

// Moves the finished temporary file onto path; "" or what failed (the
// temporary file is removed then).
std::string MoveIntoPlace(const std::string& temporary, const std::string& path);

// Removes a temporary file after a failed write.
void DiscardTemporary(const std::string& temporary);

}  // namespace corvask

#endif  // TOOLS_INSPECT_OUTPUT_FILE_H_
