// One whole export through the plug-in, as the host program runs it: the
// input bytes carry a scene file and a script of user actions; both are
// read, and when they are good the plug-in exports the scene into a scratch
// folder. Started processes (the compiler) are only recorded.
//
// Layout of an input: byte 0 bit 0 asks for suppressed prompts; then the
// scene text up to the first "\n%%\n", and the action script after it (no
// script: every dialog is left unanswered).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>

#include "exporter/host/host_plugin.h"
#include "exporter/host/host_user.h"
#include "exporter/host_program/action_script.h"
#include "exporter/host_program/plugin_loader.h"
#include "exporter/host_program/scene_file.h"
#include "fuzz/fuzz_support.h"

using namespace host;

namespace {

// Longer animation ranges are sound inputs but make an export take long;
// the scene and script readers still see them.
constexpr long long kMostTicks = 20000;

ClassDesc* Plugin() {
  static ExporterPlugin plugin;
  if (plugin.classDesc == nullptr) {
    std::string error;
    if (!FindExporterPlugin(TAVLIN_PLUGINS_DIR, "skl", &plugin, &error)) {
      std::fprintf(stderr, "host_export_fuzz: %s\n", error.c_str());
      std::abort();
    }
  }
  return plugin.classDesc;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  ClassDesc* plugin = Plugin();
  ResetUserSession();
  SetEcho(false);
  SetStartProcesses(false);
  SetHostProgramPath(TAVLIN_PLUGINS_DIR "../tavlin-host");
  const bool suppressPrompts = (data[0] & 1) != 0;
  std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
  std::string scene = rest, actions;
  size_t cut = rest.find("\n%%\n");
  if (cut != std::string::npos) {
    scene = rest.substr(0, cut + 1);
    actions = rest.substr(cut + 4);
  }
  try {
    if (!actions.empty()) ParseActionScript(actions);
    std::unique_ptr<LoadedScene> loaded = ParseScene(scene);
    Interval range = loaded->host.GetAnimRange();
    if (static_cast<long long>(range.End()) - range.Start() > kMostTicks) return 0;
    std::unique_ptr<SceneExport> exporter(static_cast<SceneExport*>(plugin->Create(false)));
    std::string target = ScratchDir() + "/model.skl";
    exporter->DoExport(target.c_str(), &loaded->exportInterface, &loaded->host, suppressPrompts, 0);
  } catch (const std::exception&) {
    // A scene or script that cannot be read: the host program's status 2.
  }
  return 0;
}
