// The exporter of one export: its settings, the scene's name lists, the
// model tables that mesh conversion fills, the bone records of one sampled
// frame, and the operations that work on them.
#ifndef EXPORTER_SKEL_EXPORTER_H_
#define EXPORTER_SKEL_EXPORTER_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/container.h"
#include "common/text_string.h"
#include "exporter/host/host_plugin.h"
#include "exporter/host/host_scene.h"
#include "exporter/host/host_windows.h"

namespace tavlin {

constexpr int MAX_BONES = 256;
constexpr int MAX_WEIGHTS = 8;

// One bone's pose in one sampled frame.
struct ExportBoneFrame {
  int32_t parent;
  float offset[3];
  float x[3], y[3], z[3];
};

struct ExportObject {
  std::string name;
  int32_t firstVertex = 0;
  int32_t firstFace = 0;
  int32_t numVertices = 0;
  int32_t numFaces = 0;
};

struct ExportWeight {
  int32_t bone = 0;
  float offset[3] = {0, 0, 0};
  float weight = 0;
};

struct ExportVertex {
  int32_t numWeights = 0;
  ExportWeight weights[MAX_WEIGHTS];
  float normal[3] = {0, 0, 0};
};

struct ExportCorner {
  int32_t vertex = 0;
  float s = 0, t = 0;
};

struct ExportFace {
  uint32_t materialId = 0;
  ExportCorner corners[3];
};

// Process-wide flags that live from one export to the next.
extern bool exportCancelled;
extern bool compileAfterExport;

// The modeless progress window with its status text, bar and Cancel.
struct ProgressWindow {
  host::WindowHandle window = nullptr;
  void Open(const char* title);
  void SetText(const char* text);
  void SetFraction(double fraction);
  void Close();
};

// Dispatches every waiting window message, then returns.
void PumpMessages();

// The plug-in library's module handle.
host::ModuleHandle PluginModule();

struct TextFile;

class SkelExporter : public host::SceneExport {
 public:
  SkelExporter();
  ~SkelExporter() override;

  int ExtCount() override;
  const char* Ext(int n) override;
  const char* LongDesc() override;
  const char* ShortDesc() override;
  const char* AuthorName() override;
  const char* CopyrightMessage() override;
  const char* OtherMessage1() override;
  const char* OtherMessage2() override;
  unsigned int Version() override;
  void ShowAbout(host::WindowHandle owner) override;
  int DoExport(const char* name, host::ExportInterface* ei, host::HostInterface* i, bool suppressPrompts,
               uint32_t options) override;
  bool SupportsOptions(int ext, uint32_t options) override;

  // Scene traversal.
  void BuildObjectOrder();
  // The node's position in the bone list, -1 when its name is not there.
  // Remembered per node until the bone list is collected again.
  int FindBoneIndex(host::SceneNode* node);
  void GetBoneFrame(host::SceneNode* node);

  // Mesh conversion.
  // Converts the node's mesh; the object record carries listName, the
  // object-list entry the node is converted under.
  void ConvertObject(host::SceneObject* object, host::SceneNode* node, const char* listName);
  host::Modifier* FindPhysiqueModifier(host::SceneNode* node);
  void ConvertRigidVertex(host::SceneNode* node, ExportVertex* vertex, int i);
  void ConvertPhysiqueVertex(ExportVertex* vertex, int i);
  host::Point3 GetVertexNormal(int v, uint32_t smGroup);
  void BuildMaterialList();
  void ClearModelTables();

  // Bone records kept per sampled frame in the frame buffer: one per bone,
  // at most a frame block.
  size_t FrameStride() const { return static_cast<size_t>(std::min(boneNames.Count(), MAX_BONES)); }

  // Writers. The skeleton file is in place when WriteSkeletonFile returns;
  // the settings file is written complete to file, which the caller moves
  // into place once the skeleton file is.
  void WriteSkeletonFile(const char* path, const std::vector<ExportBoneFrame>& frames,
                         int numFrames, float sampleRate);
  void WriteLodSettingsFile(const char* targetPath, TextFile* file);

  // Dialogs; false when the user cancelled.
  bool RunAnimExportDialog();
  void RunCompileQuestion();
  bool RunLodDialog();
  void CorrectFrameRange(int firstFrame, int lastFrame);

  // Starts the compiler on the exported file; answers the export's answer.
  int LaunchCompiler(const char* targetPath);

  host::HostInterface* ip = nullptr;

  int32_t startFrame = 0;
  int32_t stopFrame = 0;
  double frameRate = 0;
  double sampleRate = 0;
  int32_t lodFrame = 0;
  float lodScale = 1.0f;
  float lodBias = 0.0f;
  int32_t spineBoneCount = -1;
  ProgressWindow progress;

  common::Container<common::TextString> boneNames;
  std::unordered_map<const host::SceneNode*, int> boneIndexOfNode;  // FindBoneIndex's answers for boneNames
  common::Container<common::TextString> objectNames;
  common::Container<int32_t> objectOrder;

  // Model tables; they grow with the scene.
  bool hasTexCoords = false;
  std::vector<ExportObject> objects;
  std::vector<ExportVertex> vertices;
  std::vector<ExportFace> faces;
  std::vector<uint32_t> materials;
  std::vector<std::string> materialObjects;  // per material: the object that uses it first

  ExportBoneFrame frameBlock[MAX_BONES];

  // While one object is converted.
  host::Mesh* mesh = nullptr;
  host::PhysiqueContext* physiqueContext = nullptr;
};

// Name tests shared by the scene callbacks.
bool IsExportableObject(host::SceneObject* object, const char* name);
int CompareNoCaseUpper(const char* a, const char* b);

}  // namespace tavlin

#endif  // EXPORTER_SKEL_EXPORTER_H_
