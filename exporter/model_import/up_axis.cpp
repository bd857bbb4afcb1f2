// Up axis by file format and metadata.
#include "exporter/model_import/up_axis.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace host {

namespace {

// A dot before the last separator belongs to a directory, so "dir.v/file" has no extension and
// gives "".
std::string LowerExtension(const std::string& path) {
  size_t slash = path.find_last_of("/\\");
  size_t dot = path.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  std::string extension = path.substr(dot + 1);
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension;
}

}  // namespace

UpAxis DetectUpAxis(const aiScene& scene, const std::string& path) {
  std::string extension = LowerExtension(path);
  if (extension == "gltf" || extension == "glb" || extension == "dae" || extension == "x" ||
      extension == "bvh") {
    return UpAxis::kY;
  }
  if (extension == "fbx") {
    int32_t axis = -1;
    // Missing metadata or a missing key leaves axis at -1, which counts as z up; only 1 means y
    // up.
    if (scene.mMetaData != nullptr) scene.mMetaData->Get("UpAxis", axis);
    return axis == 1 ? UpAxis::kY : UpAxis::kZ;
  }
  return UpAxis::kZ;
}

aiQuaternion UpAxisTurn(UpAxis up) {
  // kAuto and kZ both give the identity.
  if (up != UpAxis::kY) return aiQuaternion();
  // A quarter turn about +x takes +y to +z.
  const float half = static_cast<float>(std::sqrt(0.5));
  // The quarter turn's half angle is 45 degrees, whose cosine and sine both equal sqrt(0.5).
  return aiQuaternion(half, half, 0.0f, 0.0f);  // w, x, y, z
}

}  // namespace host
