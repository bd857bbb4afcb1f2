// Loads plug-in libraries with dlopen and asks their exported functions for
// their classes, as the host does at start-up.
#include "exporter/host_program/plugin_loader.h"

#include <dlfcn.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <memory>
#include <vector>

namespace host {

namespace {

// Only scene-export classes get a throwaway instance, which is needed to ask for its extensions.
// The unique_ptr deletes it before returning, so the caller keeps only the class description.
bool ExporterHandles(ClassDesc* desc, const std::string& extension) {
  if (desc == nullptr || desc->SuperClassID() != SCENE_EXPORT_CLASS_ID) return false;
  std::unique_ptr<SceneExport> exporter(static_cast<SceneExport*>(desc->Create(false)));
  for (int e = 0; e < exporter->ExtCount(); ++e) {
    // strcasecmp ignores letter case, so the extension "ASE" matches an exporter that lists "ase".
    if (strcasecmp(exporter->Ext(e), extension.c_str()) == 0) return true;
  }
  return false;
}

}  // namespace

bool FindExporterPlugin(const std::string& folder, const std::string& extension, ExporterPlugin* plugin,
                        std::string* error) {
  std::vector<std::string> files;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    if (entry.path().extension() == ".dlu") files.push_back(entry.path().string());
  }
  if (ec) {
    *error = "cannot read the plug-ins folder " + folder;
    return false;
  }
  // Sorting the paths means that when two libraries export the same extension, the one first in
  // name order wins.
  std::sort(files.begin(), files.end());
  for (const std::string& file : files) {
    // RTLD_NOW resolves every symbol at load time, so a library with unresolved symbols fails here
    // and is skipped.
    void* library = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) continue;
    auto description = reinterpret_cast<LibDescriptionFn>(dlsym(library, "LibDescription"));
    auto numClasses = reinterpret_cast<LibNumberClassesFn>(dlsym(library, "LibNumberClasses"));
    auto classDesc = reinterpret_cast<LibClassDescFn>(dlsym(library, "LibClassDesc"));
    auto version = reinterpret_cast<LibVersionFn>(dlsym(library, "LibVersion"));
    // A library without all four entry points is not treated as a plug-in and is closed below.
    if (description && numClasses && classDesc && version) {
      for (int i = 0; i < numClasses(); ++i) {
        ClassDesc* desc = classDesc(i);
        if (!ExporterHandles(desc, extension)) continue;
        // The matching library is left open and its handle is stored, because the class
        // description returned by classDesc came from this library.
        plugin->library = library;
        plugin->file = file;
        plugin->description = description();
        plugin->version = version();
        plugin->classDesc = desc;
        return true;
      }
    }
    // This is reached when entry points are missing and when no class matches, so only the chosen
    // library stays loaded.
    dlclose(library);
  }
  *error = "no plug-in in " + folder + " exports files of type \"" + extension + "\"";
  return false;
}

std::string PluginsFolderOfProgram() {
  char link[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", link, sizeof(link) - 1);
  // If readlink fails, the result falls back to a folder relative to the working directory.
  if (n <= 0) return "plugins/";
  std::string path(link, static_cast<size_t>(n));
  // Keeps everything up to and including the last slash, so "/opt/x/host" gives "/opt/x/plugins/".
  return path.substr(0, path.rfind('/') + 1) + "plugins/";
}

}  // namespace host
