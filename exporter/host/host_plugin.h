// What a plug-in sees of the host: the class descriptor it registers, the
// scene-export class it implements, the exported entry points the host looks
// up in a plug-in library, and a few host utilities.
#ifndef EXPORTER_HOST_HOST_PLUGIN_H_
#define EXPORTER_HOST_HOST_PLUGIN_H_

#include <cstdint>

#include "exporter/host/host_scene.h"
#include "exporter/host/host_types.h"

namespace host {

using ModuleHandle = const void*;
struct Window;
using WindowHandle = Window*;

class ClassDesc {
 public:
  virtual ~ClassDesc();
  virtual int IsPublic() = 0;
  virtual void* Create(bool loading = false) = 0;
  // Two creation hooks of the host; the base answers "not handled".
  virtual int BeginCreate() { return 0; }
  virtual int EndCreate() { return 0; }
  virtual const char* ClassName() = 0;
  virtual uint32_t SuperClassID() = 0;
  virtual Class_ID ClassID() = 0;
  virtual const char* Category() = 0;

 protected:
  void* interfaceTable_ = nullptr;  // host storage, released with zfree
};

class SceneExport {
 public:
  virtual ~SceneExport() = default;
  virtual int ExtCount() = 0;
  virtual const char* Ext(int n) = 0;
  virtual const char* LongDesc() = 0;
  virtual const char* ShortDesc() = 0;
  virtual const char* AuthorName() = 0;
  virtual const char* CopyrightMessage() = 0;
  virtual const char* OtherMessage1() = 0;
  virtual const char* OtherMessage2() = 0;
  virtual unsigned int Version() = 0;
  virtual void ShowAbout(WindowHandle owner) = 0;
  virtual int DoExport(const char* name, ExportInterface* ei, HostInterface* i,
                       bool suppressPrompts = false, uint32_t options = 0) = 0;
  virtual bool SupportsOptions(int ext, uint32_t options) = 0;
};

// The exported entry points of a plug-in library.
using LibDescriptionFn = const char* (*)();
using LibNumberClassesFn = int (*)();
using LibClassDescFn = ClassDesc* (*)(int);
using LibVersionFn = unsigned long (*)();

// Host utilities.
void InitCustomControls(ModuleHandle module);
void assert1(int line, const char* file);
void zfree(void* p);

}  // namespace host

#endif  // EXPORTER_HOST_HOST_PLUGIN_H_
