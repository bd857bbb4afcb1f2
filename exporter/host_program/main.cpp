// tavlin-host: a small host that loads the export plug-in from the plugins
// folder beside it and runs one export of a scene file or a model file,
// answering the dialogs from a script of user actions or from options.
// Every dialog, message box and progress text is printed as a line (a
// progress bar on a terminal for model files). The exit status follows the
// shell's convention: 0 when the export answered 1 (and, with --wait or
// --compile, the compiler succeeded), 1 when it answered 0 or the compiler
// failed, 2 when the host itself cannot run the export.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "exporter/host/host_user.h"
#include "exporter/host_program/action_script.h"
#include "exporter/host_program/command_options.h"
#include "exporter/host_program/dialog_answers.h"
#include "exporter/host_program/plugin_loader.h"
#include "exporter/host_program/preflight.h"
#include "exporter/host_program/scene_file.h"
#include "exporter/model_import/model_scene.h"

using namespace host;

namespace {

const char kUsage[] =
    "usage: tavlin-host [options] scene.json|model target.skl [-- compiler options]\n"
    "  --actions script.json   answer the dialogs from a script\n"
    "  --suppress-prompts      ask the plug-in not to show its dialogs\n"
    "  --no-process-start      print a started process instead of running it\n"
    "  --wait                  wait for the compiler and print its exit status\n"
    "  dialog answers:  --start N  --stop N  --frame-rate R  --sample-rate R\n"
    "                   --compile | --no-compile (--compile waits for the compiler)\n"
    "                   --lod-frame N  --lod-scale S  --lod-bias B\n"
    "  model files:     --animation NAME|INDEX  --up-axis y|z|auto  --rename OLD=NEW\n"
    "  after --: options added to the compiler's command line (-md4, -baseframe, ...)\n"
    "exit status: 0 when the export succeeded (with --wait or --compile: and the compiler too),\n"
    "             1 when the export failed (with --wait or --compile: or the compiler failed),\n"
    "             2 when the export could not run (arguments, scene, model, script, plug-in)\n";

// The plug-in numbers bones in a table of this many.
constexpr int kMaxBones = 256;

std::string Extension(const std::string& path) {
  size_t slash = path.find_last_of("/\\");
  size_t dot = path.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  return path.substr(dot + 1);
}

const char* AxisName(UpAxis axis) { return axis == UpAxis::kY ? "y" : "z"; }

// Reads a model file as the scene; *unweighted receives the number of
// vertices of skinned meshes that were bound to their node for want of weights.
std::unique_ptr<LoadedScene> LoadModel(const HostOptions& options, int64_t* unweighted) {
  ModelImportOptions import;
  import.animation = options.animation;
  import.upAxis = options.upAxis;
  import.renames = options.renames;
  ModelImportReport report;
  std::unique_ptr<LoadedScene> scene = LoadModelScene(options.scenePath, import, &report);
  if (report.nodes > kMaxBones) {
    throw ModelImportError(options.scenePath + ": the model makes " + std::to_string(report.nodes) +
                           " bones (nodes and meshes); the exporter takes at most " + std::to_string(kMaxBones));
  }
  *unweighted = report.unweightedVertices;
  Interval range = scene->host.GetAnimRange();
  std::string animation = report.animationIndex < 0
                              ? "no animation"
                              : "animation " + std::to_string(report.animationIndex) + " \"" + report.animation + "\"";
  ShowLine("model \"" + options.scenePath + "\": " + std::to_string(report.nodes) + " nodes, " +
           std::to_string(report.meshObjects) + " meshes, " + std::to_string(report.vertices) +
           " vertices after welding, " + std::to_string(report.unweightedVertices) +
           " unweighted vertices bound to their node");
  ShowLine("  " + animation + ", frames " + std::to_string(range.Start() / report.ticksPerFrame) + " to " +
           std::to_string(range.End() / report.ticksPerFrame) + " at " + std::to_string(report.frameRate) +
           " frames per second, " + AxisName(report.upAxis) + " up" +
           (report.upAxis == UpAxis::kY ? " (turned to z up)" : ""));
  return scene;
}

// Creates the target's folder when it is missing.
void MakeTargetFolder(const std::string& target) {
  std::filesystem::path folder = std::filesystem::path(target).parent_path();
  if (folder.empty()) return;
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) throw std::runtime_error("cannot create the folder " + folder.string() + ": " + error.message());
}

}  // namespace

int main(int argc, char** argv) {
  HostOptions options;
  try {
    options = ParseHostOptions(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const CommandLineError& e) {
    std::fprintf(stderr, "tavlin-host: %s\n%s", e.what(), kUsage);
    return 2;
  }

  try {
    SetEcho(true);
    SetStartProcesses(options.startProcesses);
    SetExtraProcessArguments(options.compilerArguments);
    const bool model = !IsSceneFile(options.scenePath);
    if (!options.actions.empty()) LoadActionScript(options.actions);
    if (options.actions.empty() && !options.suppressPrompts && (model || options.dialogs.Any())) {
      AnswerDialogs(options.dialogs);
    }
    int64_t unweighted = 0;
    std::unique_ptr<LoadedScene> scene = model ? LoadModel(options, &unweighted) : LoadSceneFile(options.scenePath);
    if (model) {
      // A one-command export: the answers are known, the progress is a bar.
      SetDialogDetails(false);
      SetProgressBar(isatty(STDOUT_FILENO) == 1);
    }

    ExporterPlugin plugin;
    std::string error;
    if (!FindExporterPlugin(PluginsFolderOfProgram(), Extension(options.target), &plugin, &error)) {
      std::fprintf(stderr, "tavlin-host: %s\n", error.c_str());
      return 2;
    }
    MakeTargetFolder(options.target);
    ShowLine("plug-in \"" + plugin.description + "\" class \"" + plugin.classDesc->ClassName() + "\"");
    PreflightInput preflight = PreflightInputFor(scene->host);
    preflight.verticesBoundWithoutWeights = unweighted;
    WritePreflightReport(scene->scene, preflight, std::cout);
    std::cout.flush();
    auto* exporter = static_cast<SceneExport*>(plugin.classDesc->Create(false));
    int answer = exporter->DoExport(options.target.c_str(), &scene->exportInterface, &scene->host,
                                    options.suppressPrompts, 0);
    delete exporter;
    if (!ScriptFailure().empty()) {
      std::fprintf(stderr, "tavlin-host: %s\n", ScriptFailure().c_str());
      return 2;
    }
    ShowLine("export answer " + std::to_string(answer));
    int status = answer == 1 ? 0 : 1;
    if (options.wait) {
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
