// tavlin-host: a small host that loads the export plug-in from the plugins
// folder beside it and runs one export of a scene file, answering the
// dialogs from a script of user actions. Every dialog, message box and
// progress text is printed as a line. The exit status follows the shell's
// convention: 0 when the export answered 1 (and, with --wait, the compiler
// succeeded), 1 when it answered 0 or the compiler failed, 2 when the host
// itself cannot run the export.
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>

#include "exporter/host/host_user.h"
#include "exporter/host_program/action_script.h"
#include "exporter/host_program/plugin_loader.h"
#include "exporter/host_program/preflight.h"
#include "exporter/host_program/scene_file.h"

namespace {

const char kUsage[] =
    "usage: tavlin-host [--actions script.json] [--suppress-prompts] [--no-process-start]\n"
    "                   [--wait] scene.json target.skl\n"
    "exit status: 0 when the export succeeded (with --wait: and the compiler too),\n"
    "             1 when the export failed (with --wait: or the compiler failed),\n"
    "             2 when the export could not run (arguments, scene, script, plug-in)\n";

std::string Extension(const std::string& path) {
  size_t slash = path.find_last_of("/\\");
  size_t dot = path.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  return path.substr(dot + 1);
}

}  // namespace

int main(int argc, char** argv) {
  std::string actions, scenePath, target;
  bool suppressPrompts = false, startProcesses = true, wait = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--actions" && i + 1 < argc) {
      actions = argv[++i];
    } else if (arg == "--suppress-prompts") {
      suppressPrompts = true;
    } else if (arg == "--no-process-start") {
      startProcesses = false;
    } else if (arg == "--wait") {
      wait = true;
    } else if (scenePath.empty()) {
      scenePath = arg;
    } else if (target.empty()) {
      target = arg;
    } else {
      std::fputs(kUsage, stderr);
      return 2;
    }
  }
  if (target.empty()) {
    std::fputs(kUsage, stderr);
    return 2;
  }

  try {
    SetEcho(true);
    SetStartProcesses(startProcesses);
    if (!actions.empty()) LoadActionScript(actions);
    std::unique_ptr<LoadedScene> scene = LoadSceneFile(scenePath);

    ExporterPlugin plugin;
    std::string error;
    if (!FindExporterPlugin(PluginsFolderOfProgram(), Extension(target), &plugin, &error)) {
      std::fprintf(stderr, "tavlin-host: %s\n", error.c_str());
      return 2;
    }
    ShowLine("plug-in \"" + plugin.description + "\" class \"" + plugin.classDesc->ClassName() + "\"");
    WritePreflightReport(scene->scene, PreflightInputFor(scene->host), std::cout);
    std::cout.flush();
    auto* exporter = static_cast<SceneExport*>(plugin.classDesc->Create(false));
    int answer = exporter->DoExport(target.c_str(), &scene->exportInterface, &scene->host,
                                    suppressPrompts, 0);
    delete exporter;
    if (!ScriptFailure().empty()) {
      std::fprintf(stderr, "tavlin-host: %s\n", ScriptFailure().c_str());
      return 2;
    }
    ShowLine("export answer " + std::to_string(answer));
    int status = answer == 1 ? 0 : 1;
    if (wait) {
      int compiler = WaitForStartedProcesses();
      if (compiler >= 0) ShowLine("compiler exit status " + std::to_string(compiler));
      if (compiler > 0) status = 1;
    }
    return status;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tavlin-host: %s\n", e.what());
    return 2;
  }
}
