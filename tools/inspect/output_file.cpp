// Temporary output files and their move into place.
#include "tools/inspect/output_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace corvask {

std::string TemporaryPathFor(const std::string& path) {
  // The process id keeps concurrent runs apart. For example, "a.glb" from process 42 becomes
  // "a.glb.tmp-42".
  return path + ".tmp-" + std::to_string(static_cast<long>(getpid()));
}

std::string MoveIntoPlace(const std::string& temporary, const std::string& path) {
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    // errno is read before DiscardTemporary runs, since the remove there may change it.
    std::string reason = std::strerror(errno);
    DiscardTemporary(temporary);
    return "cannot write " + path + ": " + reason;
  }
  return "";
}

// The result of remove is ignored, so a file that is already gone is not an error.
void DiscardTemporary(const std::string& temporary) { std::remove(temporary.c_str()); }

}  // namespace corvask
