// Binary glTF 2.0 (.glb) export of an animated model, written with tinygltf:
// one skinned mesh per surface with its texture coordinates and the surface
// name as material name, one joint per bone with inverse bind matrices, the
// frames as one animation, tags as nodes under their bones. The model's Z-up
// axes are turned to glTF's Y-up by the skeleton's top node.
#ifndef TOOLS_INSPECT_GLTF_EXPORT_H_
#define TOOLS_INSPECT_GLTF_EXPORT_H_

#include <string>

#include "formats/animated_model.h"

namespace corvask {

struct GltfExportOptions {
  double framesPerSecond = 20;  // the files store no rate
};

// "" when the model can be exported, else why not (checked before anything
// is written).
std::string GltfExportProblem(const AnimatedModel& model);

// Writes the model to a temporary file beside path and moves it into place;
// "" or what failed.
std::string WriteGltf(const AnimatedModel& model, const GltfExportOptions& options, const std::string& path);

}  // namespace corvask

#endif  // TOOLS_INSPECT_GLTF_EXPORT_H_
