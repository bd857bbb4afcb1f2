// A model file as the host's scene: the second way in beside the scene
// file. The stages run in this order: read the file, choose the animation
// and its time base, decide the up axis, build the node tree, add the mesh
// objects.
#ifndef EXPORTER_MODEL_IMPORT_MODEL_SCENE_H_
#define EXPORTER_MODEL_IMPORT_MODEL_SCENE_H_

#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include "exporter/host_program/scene_file.h"
#include "exporter/model_import/up_axis.h"

namespace host {

struct ModelImportError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct ModelImportOptions {
  std::string animation;  // a name, or an index; empty: the first
  UpAxis upAxis = UpAxis::kAuto;
  std::map<std::string, std::string> renames;  // node name to new name
};

// What the import made, for the user.
struct ModelImportReport {
  int nodes = 0;  // scene nodes: model nodes and mesh objects
  int meshObjects = 0;
  int vertices = 0;  // after welding
  int unweightedVertices = 0;
  std::string animation;  // name of the chosen animation ("" when none or unnamed)
  int animationIndex = -1;
  UpAxis upAxis = UpAxis::kZ;  // the axis the model was taken to have
  int ticksPerFrame = 0;
  int frameRate = 0;
};

// Builds the scene and sets the host's time base; throws ModelImportError
// with a message naming the file: unreadable file, no mesh with triangles,
// an animation that does not exist, a rename of a node that does not exist.
std::unique_ptr<LoadedScene> LoadModelScene(const std::string& path, const ModelImportOptions& options,
                                            ModelImportReport* report);

}  // namespace host

#endif  // EXPORTER_MODEL_IMPORT_MODEL_SCENE_H_
