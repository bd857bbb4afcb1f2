// Path pieces of an export target. The host's paths may use backslashes;
// both "/" and "\" count as directory separators here.
#ifndef EXPORTER_PATH_NAMES_H_
#define EXPORTER_PATH_NAMES_H_

#include <string>

namespace tavlin {

// The part after the last separator.
std::string BareName(const std::string& path);
// The part up to and including the last separator ("" when there is none).
std::string DirectoryPart(const std::string& path);
// The bare name without its last extension.
std::string NameWithoutExtension(const std::string& path);
// The path with every backslash turned into "/", for the file system.
std::string FileSystemPath(const std::string& path);
// The settings file beside the target: its bare name with the extension
// ".skd" in place of its own (added when it has none).
std::string SettingsFilePath(const std::string& targetPath);

}  // namespace tavlin

#endif  // EXPORTER_PATH_NAMES_H_
