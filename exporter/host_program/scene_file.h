// Reading a scene file (JSON) into the host's in-memory scene. The format is
// described in exporter/README.md.
#ifndef EXPORTER_HOST_PROGRAM_SCENE_FILE_H_
#define EXPORTER_HOST_PROGRAM_SCENE_FILE_H_

#include <memory>
#include <stdexcept>
#include <string>

#include "exporter/host/host_scene.h"

namespace host {

struct SceneFileError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A scene with the host interfaces an export receives.
struct LoadedScene {
  Scene scene;
  HostInterface host;
  ExportInterface exportInterface;
};

// Builds the scene and sets the host's time base; throws SceneFileError.
std::unique_ptr<LoadedScene> ParseScene(const std::string& jsonText);
std::unique_ptr<LoadedScene> LoadSceneFile(const std::string& path);

}  // namespace host

#endif  // EXPORTER_HOST_PROGRAM_SCENE_FILE_H_
