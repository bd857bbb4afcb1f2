// Starts the compiler on the exported skeleton file: exactly the program in
// the host's plugins folder, with the model name as one argument, in the
// target's directory. The plug-in neither waits for it nor reads its result.
#include "exporter/compiler_launch.h"

#include <string>

#include "exporter/path_names.h"
#include "exporter/skel_exporter.h"

namespace tavlin {

using namespace host;

std::string QuoteArgument(const std::string& text) {
  std::string quoted = "\"";
  size_t backslashes = 0;
  for (char c : text) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    if (c == '"') {
      quoted.append(backslashes * 2 + 1, '\\');
    } else {
      quoted.append(backslashes, '\\');
    }
    backslashes = 0;
    quoted += c;
  }
  quoted.append(backslashes * 2, '\\');
  quoted += '"';
  return quoted;
}

int SkelExporter::LaunchCompiler(const char* targetPath) {
  std::string model = NameWithoutExtension(targetPath);
  // A leading "-" would read as an option; the same file named from the
  // current directory does not.
  if (!model.empty() && model[0] == '-') model = "./" + model;

  // A path that fills the buffer may be cut short and name another program.
  char program[4096];
  uint32_t length = GetHostProgramFileName(program, sizeof(program));
  if (length == 0 || length >= sizeof(program) - 1) {
    ShowMessageBox(nullptr,
                   "Couldn't find the corvask.dll!\n Make sure it is in the plugins directory!\nCannot "
                   "create the MDS file!\n",
                   "Error", MB_OK);
    return 1;
  }
  std::string hostDirectory = DirectoryPart(program);
  std::string commandLine =
      QuoteArgument(hostDirectory + "plugins\\corvask.dll") + " " + QuoteArgument(model);
  std::string directory = FileSystemPath(DirectoryPart(targetPath));

  ProcessHandles handles;
  if (!StartProcess(commandLine.c_str(), false, CREATE_NO_WINDOW,
                    directory.empty() ? nullptr : directory.c_str(), &handles)) {
    return 0;
  }
  CloseHandle(handles.process);
  CloseHandle(handles.thread);
  return 1;
}

}  // namespace tavlin
