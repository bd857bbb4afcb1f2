// Path pieces of an export target.
#include "exporter/path_names.h"

namespace tavlin {

namespace {
size_t LastSeparator(const std::string& path) { return path.find_last_of("/\\"); }
}  // namespace

std::string BareName(const std::string& path) {
  size_t cut = LastSeparator(path);
  // Without a separator, the whole path is the name.
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

std::string DirectoryPart(const std::string& path) {
  size_t cut = LastSeparator(path);
  return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

std::string NameWithoutExtension(const std::string& path) {
  std::string name = BareName(path);
  size_t dot = name.rfind('.');
  // Only the last dot counts, and only within the bare name: "dir.x/a.b.c" gives "a.b", and ".skd"
  // gives "".
  return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string FileSystemPath(const std::string& path) {
  std::string result = path;
  for (char& c : result) {
    if (c == '\\') c = '/';
  }
  return result;
}

std::string SettingsFilePath(const std::string& targetPath) {
  // An example is "C:\out\hero.skl", which gives "C:/out/hero.skd".
  return FileSystemPath(DirectoryPart(targetPath) + NameWithoutExtension(targetPath) + ".skd");
}

}  // namespace tavlin
