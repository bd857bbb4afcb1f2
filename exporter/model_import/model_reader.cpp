// Model files through Assimp. Only triangulation is asked for: it adds no
// vertices, so the vertices, bones and node tree stay the file's own.
#include "exporter/model_import/model_reader.h"

#include <assimp/config.h>
#include <assimp/postprocess.h>

namespace host {

const aiScene* ReadModelFile(Assimp::Importer* importer, const std::string& path, std::string* error) {
  // Pivot helper nodes would become bones of their own.
  importer->SetPropertyBool(AI_CONFIG_IMPORT_FBX_PRESERVE_PIVOTS, false);
  const aiScene* scene = importer->ReadFile(path, aiProcess_Triangulate | aiProcess_ValidateDataStructure);
  if (scene == nullptr || scene->mRootNode == nullptr) {
    *error = importer->GetErrorString();
    if (error->empty()) *error = "no scene in the file";
    return nullptr;
  }
  return scene;
}

}  // namespace host
