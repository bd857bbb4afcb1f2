// The four scene-walk callbacks of an export.
#ifndef EXPORTER_SCENE_CALLBACKS_H_
#define EXPORTER_SCENE_CALLBACKS_H_

#include <string>

#include "exporter/host/host_scene.h"

namespace tavlin {

class SkelExporter;

// Collects the exportable mesh objects' names, each once.
class GetNamesEnumProc : public host::TreeEnumProc {
 public:
  GetNamesEnumProc(SkelExporter* exporter, host::HostInterface* ip) : exporter_(exporter), ip_(ip) {}
  int callback(host::SceneNode* node) override;

 private:
  SkelExporter* exporter_;
  host::HostInterface* ip_;
};

// Collects every visible node's name as a bone.
class GetBoneNamesEnumProc : public host::TreeEnumProc {
 public:
  explicit GetBoneNamesEnumProc(SkelExporter* exporter) : exporter_(exporter) {}
  int callback(host::SceneNode* node) override;

 private:
  SkelExporter* exporter_;
};

// Records every visible bone's pose at the host's current time.
class GetBoneFramesEnumProc : public host::TreeEnumProc {
 public:
  explicit GetBoneFramesEnumProc(SkelExporter* exporter) : exporter_(exporter) {}
  int callback(host::SceneNode* node) override;

 private:
  SkelExporter* exporter_;
};

// Converts every exportable node of the given name.
class ConvertObjectEnumProc : public host::TreeEnumProc {
 public:
  ConvertObjectEnumProc(SkelExporter* exporter, host::HostInterface* ip, const char* name)
      : exporter_(exporter), ip_(ip), name_(name) {}
  int callback(host::SceneNode* node) override;

 private:
  SkelExporter* exporter_;
  host::HostInterface* ip_;
  std::string name_;
};

}  // namespace tavlin

#endif  // EXPORTER_SCENE_CALLBACKS_H_
