// The up axis of a model file. The game stands its characters on the z
// axis; a model made with y up is turned a quarter turn about x.
#ifndef EXPORTER_MODEL_IMPORT_UP_AXIS_H_
#define EXPORTER_MODEL_IMPORT_UP_AXIS_H_

#include <assimp/scene.h>
#include <string>

namespace host {

enum class UpAxis { kAuto, kY, kZ };

// The up axis of the model read from path: glTF, Collada (which Assimp
// delivers y up whatever the file declares), X and BVH are y up; FBX
// follows its UpAxis metadata; every other format is taken as z up.
UpAxis DetectUpAxis(const aiScene& scene, const std::string& path);

// The rotation that stands a model with the given up axis on z: a quarter
// turn about x for y up ((x, y, z) becomes (x, -z, y)), none for z up.
aiQuaternion UpAxisTurn(UpAxis up);

}  // namespace host

#endif  // EXPORTER_MODEL_IMPORT_UP_AXIS_H_
