// How the compiler derives its paths from the command line. The results are
// texts: messages and the output files' name fields show them unchanged.
#ifndef COMPILER_PATHS_H_
#define COMPILER_PATHS_H_

#include <string>

namespace corvask {

// The model name with ".skl" appended, always.
std::string SourcePath(const std::string& modelName);

// The -destdir value with a backslash appended unless it is empty, already
// ends in a separator, or is a drive name (a letter and a colon).
std::string DestinationDirectory(const std::string& value);

// The directory joined with the -dest name (or the source path when dest is
// null), its extension removed, and ".skb", ".md4" or ".mds" appended.
std::string DestinationPath(const std::string& directory, const char* dest, const std::string& source,
                            bool baseFrame, bool md4);

// A surface or bones file: a name without any "." gets ".skl".
std::string SecondaryPath(const std::string& value);

}  // namespace corvask

#endif  // COMPILER_PATHS_H_
