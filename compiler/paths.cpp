/*
 * String rules that turn command-line values into the compiler's source, destination and secondary
 * file paths.
 */
#include "compiler/paths.h"

#include "compiler/console.h"

namespace corvask {

std::string SourcePath(const std::string& modelName) { return modelName + ".skl"; }

std::string DestinationDirectory(const std::string& value) {
  std::string dir = value;
  if (dir.empty()) return dir;
  char last = dir.back();
  bool isDriveName = dir.size() == 2 && dir[1] == ':' &&
                     ((dir[0] >= 'a' && dir[0] <= 'z') || (dir[0] >= 'A' && dir[0] <= 'Z'));
  // For example, "C:" stays unchanged, while "out" becomes "out\".
  if (last != '\\' && last != '/' && !isDriveName) dir += '\\';
  return dir;
}

std::string DestinationPath(const std::string& directory, const char* dest, const std::string& source,
                            bool baseFrame, bool md4) {
  std::string path = directory + (dest != nullptr ? std::string(dest) : source);
  StripExtension(path);
  // baseFrame takes precedence, so md4 matters only when baseFrame is false.
  path += baseFrame ? ".skb" : (md4 ? ".md4" : ".mds");
  return path;
}

std::string SecondaryPath(const std::string& value) {
  // Any dot counts, including one in a directory part: "dir.v2/body" is returned unchanged.
  if (value.find('.') == std::string::npos) return value + ".skl";
  return value;
}

}  // namespace corvask
