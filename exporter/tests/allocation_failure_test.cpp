// No exception leaves the export: whichever allocation of a whole export
// fails, the user sees the usual error box, the progress window closes and
// the export answers 0. This program replaces the global allocation
// functions so that one chosen allocation fails.
#include <cstdlib>
#include <memory>
#include <new>

#include "exporter/host/host_user.h"
#include "exporter/host_program/scene_file.h"
#include "exporter/tests/plugin_harness.h"

using namespace host;

namespace {

bool counting = false;
long allocations = 0;
long failingAllocation = 0;  // 0: none fails

}  // namespace

// The replaced delete frees what the replaced new took from malloc.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

void* operator new(std::size_t size) {
  if (counting && ++allocations == failingAllocation) throw std::bad_alloc();
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}
void* operator new[](std::size_t size) { return ::operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

class AllocationFailure : public PluginTest {
 protected:
  // One export with the compile question answered YES, so that both files
  // are written and the compiler is started (recorded only); allocation
  // number failAt of the export fails. Answers the export's answer.
  int ExportFailingAt(long failAt) {
    ResetUserSession();
    Answer({{"ANIM Export", {}, "OK"}, {"MDS Compile", {}, "YES"}, {"Level of Detail (LOD)", {}, "OK"}});
    std::unique_ptr<LoadedScene> scene =
        ParseScene(SceneJson(TriangleNode("Body") + "," + TriangleNode("Arm", "\"parent\": \"Body\""), 0, 320));
    std::unique_ptr<SceneExport> exporter(static_cast<SceneExport*>(PluginClassDesc()->Create(false)));
    const std::string target = Target();
    allocations = 0;
    failingAllocation = failAt;
    counting = true;
    int answer = exporter->DoExport(target.c_str(), &scene->exportInterface, &scene->host, false, 0);
    counting = false;
    return answer;
  }
};

TEST_F(AllocationFailure, EveryFailedAllocationEndsTheExportWithTheErrorBox) {
  // The first export also makes the host's and plug-in's one-time
  // allocations; the second counts those of an export alone.
  ASSERT_EQ(ExportFailingAt(0), 1);
  ASSERT_EQ(ExportFailingAt(0), 1);
  const long total = allocations;
  ASSERT_GT(total, 50);
  const std::string progressTitle = "window \"Exporting '" + Target() + "'\"";
  for (long n = 1; n <= total; ++n) {
    int answer = ExportFailingAt(n);
    ASSERT_EQ(answer, 0) << "allocation " << n << " of " << total;
    std::vector<std::string> boxes = MessageBoxes();
    ASSERT_FALSE(boxes.empty()) << "allocation " << n;
    EXPECT_EQ(boxes.back(), "Error|Could not allocate memory for export|GetLastError() = 0") << "allocation " << n;
    // A progress window that opened is closed again.
    bool open = false;
    for (const std::string& line : Shown()) {
      if (line == progressTitle) open = true;
      if (line == "window closed \"Exporting '" + Target() + "'\"") open = false;
    }
    EXPECT_FALSE(open) << "allocation " << n;
  }
}

}  // namespace
