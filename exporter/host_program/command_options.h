// The host program's command line: the scene or model file, the target,
// how the dialogs are answered and what the host adds to the export.
#ifndef EXPORTER_HOST_PROGRAM_COMMAND_OPTIONS_H_
#define EXPORTER_HOST_PROGRAM_COMMAND_OPTIONS_H_

#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "exporter/model_import/up_axis.h"

namespace host {

// A command line the host cannot run; the text says why.
struct CommandLineError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Answers to the export's dialogs given as options, each kept as the text
// to type once checked as a number.
struct DialogOptions {
  std::optional<std::string> startFrame, stopFrame, frameRate, sampleRate;
  std::optional<bool> compile;
  std::optional<std::string> lodFrame, lodScale, lodBias;
  bool Any() const;
};

struct HostOptions {
  std::string actions;  // script file
  bool suppressPrompts = false;
  bool startProcesses = true;
  bool wait = false;
  std::string scenePath;  // a scene file (.json) or a model file
  std::string target;
  DialogOptions dialogs;
  std::string animation;
  UpAxis upAxis = UpAxis::kAuto;
  std::map<std::string, std::string> renames;
  std::vector<std::string> compilerArguments;  // everything after "--"
};

// Parses the arguments after the program name; throws CommandLineError for
// an unknown option, a missing value, a value that is not a number of its
// kind, a malformed rename, or a missing or surplus file argument.
HostOptions ParseHostOptions(const std::vector<std::string>& args);

// A scene file by its extension (.json, any case); anything else is a model.
bool IsSceneFile(const std::string& path);

}  // namespace host

#endif  // EXPORTER_HOST_PROGRAM_COMMAND_OPTIONS_H_
