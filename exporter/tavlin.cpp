// The plug-in library: its entry, the four exported functions, the class
// descriptor that makes the exporter known to the host, and the exporter's
// fixed answers.
#include <cstring>

#include "exporter/host/host_plugin.h"
#include "exporter/host/host_windows.h"
#include "exporter/skel_exporter.h"

namespace tavlin {

using namespace host;

namespace {

ModuleHandle gModule = nullptr;
bool gControlsInitialised = false;
const char kModuleAnchor = 0;

// Called for every load notification: keeps the handle and initialises the
// controls once.
int LibraryEntry(ModuleHandle module) {
  gModule = module;
  if (!gControlsInitialised) {
    gControlsInitialised = true;
    InitCustomControls(gModule);
    InitCommonControls();
  }
  return 1;
}

__attribute__((constructor)) void OnLibraryLoad() { LibraryEntry(&kModuleAnchor); }

class SkelExportClassDesc : public ClassDesc {
 public:
  int IsPublic() override { return 1; }
  void* Create(bool) override { return new SkelExporter(); }
  const char* ClassName() override { return "Skel Export"; }
  uint32_t SuperClassID() override { return SCENE_EXPORT_CLASS_ID; }
  Class_ID ClassID() override { return Class_ID(0x0CFB1563, 0x7975414F); }
  const char* Category() override { return "Export"; }
};

SkelExportClassDesc gSkelExportDesc;

}  // namespace

ModuleHandle PluginModule() { return gModule; }

}  // namespace tavlin

// The entry points the host looks up by name: C linkage, outside any
// namespace.
extern "C" {

__attribute__((visibility("default"))) const char* LibDescription() {
  return "Skel Anim Single Export";
}

__attribute__((visibility("default"))) int LibNumberClasses() { return 1; }

__attribute__((visibility("default"))) host::ClassDesc* LibClassDesc(int i) {
  return i == 0 ? &tavlin::gSkelExportDesc : nullptr;
}

__attribute__((visibility("default"))) unsigned long LibVersion() { return 0x10680800; }

}  // extern "C"

namespace tavlin {

SkelExporter::SkelExporter() { std::memset(frameBlock, 0, sizeof(frameBlock)); }

SkelExporter::~SkelExporter() {
  boneNames.Clear();
  objectNames.Clear();
  objectOrder.Clear();
}

int SkelExporter::ExtCount() { return 1; }
const char* SkelExporter::Ext(int n) { return n == 0 ? "skl" : ""; }
const char* SkelExporter::LongDesc() { return "Vorthal Skeleton export"; }
const char* SkelExporter::ShortDesc() { return "Vorthal Skeleton export"; }
const char* SkelExporter::AuthorName() { return "The Vorthal tools team"; }
const char* SkelExporter::CopyrightMessage() { return "Copyright the Vorthal tools team"; }
const char* SkelExporter::OtherMessage1() { return "Exports skinned, bone-animated characters"; }
const char* SkelExporter::OtherMessage2() { return "Starts the model compiler on request"; }
unsigned int SkelExporter::Version() { return 110; }
void SkelExporter::ShowAbout(WindowHandle) {}
bool SkelExporter::SupportsOptions(int, uint32_t) { return false; }

}  // namespace tavlin
