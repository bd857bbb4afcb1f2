// Reading a model file with Assimp, with the settings every part of the
// import relies on: faces triangulated, pivots folded into their nodes, the
// vertices left as the file gives them.
#ifndef EXPORTER_MODEL_IMPORT_MODEL_READER_H_
#define EXPORTER_MODEL_IMPORT_MODEL_READER_H_

#include <assimp/Importer.hpp>
#include <assimp/scene.h>
#include <string>

namespace host {

// The scene read from path (owned by importer), or none with Assimp's reason
// in *error.
const aiScene* ReadModelFile(Assimp::Importer* importer, const std::string& path, std::string* error);

}  // namespace host

#endif  // EXPORTER_MODEL_IMPORT_MODEL_READER_H_
