// The command line of corvask-inspect.
#ifndef TOOLS_INSPECT_COMMAND_LINE_H_
#define TOOLS_INSPECT_COMMAND_LINE_H_

#include <string>
#include <vector>

#include "tools/inspect/picture.h"

namespace corvask {

struct InspectOptions {
  bool help = false;
  std::string file;
  bool everyFrame = false;  // list every frame instead of a summary
  std::string pngPath;  // empty: no picture
  PictureRequest picture;
  bool frameGiven = false;
  std::string gltfPath;  // empty: no glTF export
  double fps = 20;
  std::string posePath;  // frames for a base frame, from an MDS or MD4 file
};

// The usage text printed by --help.
extern const char* const kInspectUsage;

// Reads the arguments (without the program name); "" or what is wrong.
std::string ParseInspectArguments(const std::vector<std::string>& args, InspectOptions& out);

}  // namespace corvask

#endif  // TOOLS_INSPECT_COMMAND_LINE_H_
