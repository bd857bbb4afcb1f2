// Finding the export plug-in for a file type in a plugins folder.
#ifndef EXPORTER_HOST_PROGRAM_PLUGIN_LOADER_H_
#define EXPORTER_HOST_PROGRAM_PLUGIN_LOADER_H_

#include <string>

#include "exporter/host/host_plugin.h"

namespace host {

struct ExporterPlugin {
  void* library = nullptr;
  std::string file;
  std::string description;  // LibDescription
  unsigned long version = 0;  // LibVersion
  ClassDesc* classDesc = nullptr;
};

// Loads the plug-in libraries (*.dlu) of the folder in name order and finds
// the first scene-export class whose extensions include the given one
// (without letter case). Answers false with a reason in *error.
bool FindExporterPlugin(const std::string& folder, const std::string& extension, ExporterPlugin* plugin,
                        std::string* error);

// The folder "plugins/" beside the running program.
std::string PluginsFolderOfProgram();

}  // namespace host

#endif  // EXPORTER_HOST_PROGRAM_PLUGIN_LOADER_H_
