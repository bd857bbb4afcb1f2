// The four scene-walk callbacks of an export.
#ifndef EXPORTER_SCENE_CALLBACKS_H_
#define EXPORTER_SCENE_CALLBACKS_H_

#include <string>

#include "exporter/host/host_scene.h"

class SkelExporter;

// Collects the exportable mesh objects' names, each once.
class GetNamesEnumProc : public TreeEnumProc {
 public:
  GetNamesEnumProc(SkelExporter* exporter, HostInterface* ip) : exporter_(exporter), ip_(ip) {}
  int callback(SceneNode* node) override;

 private:
  SkelExporter* exporter_;
  HostInterface* ip_;
};

// Collects every visible node's name as a bone.
class GetBoneNamesEnumProc : public TreeEnumProc {
 public:
  explicit GetBoneNamesEnumProc(SkelExporter* exporter) : exporter_(exporter) {}
  int callback(SceneNode* node) override;

 private:
  SkelExporter* exporter_;
};

// Records every visible bone's pose at the host's current time.
class GetBoneFramesEnumProc : public TreeEnumProc {
 public:
  explicit GetBoneFramesEnumProc(SkelExporter* exporter) : exporter_(exporter) {}
  int callback(SceneNode* node) override;

 private:
  SkelExporter* exporter_;
};

// Converts every exportable node of the given name.
class ConvertObjectEnumProc : public TreeEnumProc {
 public:
  ConvertObjectEnumProc(SkelExporter* exporter, HostInterface* ip, const char* name)
      : exporter_(exporter), ip_(ip), name_(name) {}
  int callback(SceneNode* node) override;

 private:
  SkelExporter* exporter_;
  HostInterface* ip_;
  std::string name_;
};

#endif  // EXPORTER_SCENE_CALLBACKS_H_
