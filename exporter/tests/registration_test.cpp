// The plug-in as the host sees it: its four exports, the class descriptor
// and the exporter's answers; and errors reported through ExportError.
#include <dlfcn.h>
#include <sys/resource.h>

#include <csignal>

#include <memory>

#include "exporter/tests/plugin_harness.h"

using namespace host;

namespace {

TEST(Registration, ExportsAndClassDescriptor) {
  // RTLD_NOW resolves every symbol of the plug-in at load, so a missing one fails here, with
  // dlerror's text, and not at some later call. RTLD_LOCAL keeps its symbols out of the global
  // namespace.
  void* library = dlopen(TAVLIN_PLUGINS_DIR "tavlin.dlu", RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  // dlsym gives null for a name the library does not export, so the assertion below catches any
  // missing export before it is called.
  auto description = reinterpret_cast<LibDescriptionFn>(dlsym(library, "LibDescription"));
  auto numClasses = reinterpret_cast<LibNumberClassesFn>(dlsym(library, "LibNumberClasses"));
  auto classDesc = reinterpret_cast<LibClassDescFn>(dlsym(library, "LibClassDesc"));
  auto version = reinterpret_cast<LibVersionFn>(dlsym(library, "LibVersion"));
  ASSERT_TRUE(description && numClasses && classDesc && version);
  EXPECT_STREQ(description(), "Skel Anim Single Export");
  EXPECT_EQ(numClasses(), 1);
  EXPECT_EQ(version(), 0x10680800ul);
  // With one class, index 0 is the only valid one; indices past the end and below zero both give
  // null.
  EXPECT_EQ(classDesc(1), nullptr);
  EXPECT_EQ(classDesc(-1), nullptr);

  ClassDesc* desc = classDesc(0);
  ASSERT_NE(desc, nullptr);
  EXPECT_EQ(desc->IsPublic(), 1);
  EXPECT_STREQ(desc->ClassName(), "Skel Export");
  EXPECT_EQ(desc->SuperClassID(), 0x0A20u);
  EXPECT_EQ(desc->ClassID(), Class_ID(0x0CFB1563, 0x7975414F));
  EXPECT_STREQ(desc->Category(), "Export");
  EXPECT_EQ(desc->BeginCreate(), 0);  // base behaviour kept

  // The exporter is owned here so that it is deleted before dlclose unmaps the library, which
  // holds the code its destructor runs.
  std::unique_ptr<SceneExport> exporter(static_cast<SceneExport*>(desc->Create(false)));
  EXPECT_EQ(exporter->ExtCount(), 1);
  EXPECT_STREQ(exporter->Ext(0), "skl");
  // An index past ExtCount yields an empty string, not null, so STREQ compares it directly.
  EXPECT_STREQ(exporter->Ext(1), "");
  EXPECT_STREQ(exporter->LongDesc(), "Vorthal Skeleton export");
  EXPECT_STREQ(exporter->ShortDesc(), "Vorthal Skeleton export");
  EXPECT_GT(std::string(exporter->AuthorName()).size(), 0u);
  EXPECT_EQ(exporter->Version(), 110u);
  EXPECT_FALSE(exporter->SupportsOptions(0, 0));
  // ShowAbout with no parent window must print nothing; the line below checks the output stays
  // empty.
  exporter->ShowAbout(nullptr);
  EXPECT_TRUE(OutputLines().empty());
  exporter.reset();
  dlclose(library);
}

using ErrorReports = PluginTest;

// Two failing exports in a row both report, and a good export after them
// behaves as the first one would.
TEST_F(ErrorReports, EveryFailureIsReportedAndTheNextExportStartsClean) {
  std::string scene = SceneJson(TriangleNode("Body"));
  // The directory does not exist, so opening fails with ENOENT, which shows as "No such file or
  // directory" and GetLastError() = 2.
  const std::string missing = Dir() + "/no/such/dir/model.skl";
  for (int round = 0; round < 2; ++round) {
    // A fresh session each round lets MessageBoxes hold only this round's boxes, so the second
    // round shows the first failure left nothing that hides the next report.
    ResetUserSession();
    AnswerNoCompile();
    EXPECT_EQ(Export(scene, missing), 0);
    ASSERT_EQ(MessageBoxes().size(), 1u);
    EXPECT_EQ(MessageBoxes()[0], "Error|Error opening " + missing +
                                     ": No such file or directory|GetLastError() = 2");
    // The progress window named after the target is closed even though the export failed.
    EXPECT_TRUE(WasShown("window closed \"Exporting '" + missing + "'\""));
  }
  ResetUserSession();
  AnswerNoCompile();
  EXPECT_EQ(Export(scene), 1);
  EXPECT_TRUE(MessageBoxes().empty());
  EXPECT_EQ(Section(FileLines(Target()), "NUMBONES 1"), std::vector<std::string>{"BONE 0 -1 Body"});
}

// A write that fails after the file opened is an error, not a short file.
TEST_F(ErrorReports, WriteErrorsAreReported) {
  AnswerNoCompile();
  // /dev/full is a device, so OpenTextFile writes it directly; its writes fail with ENOSPC (28)
  // and the failure is reported as a write error.
  EXPECT_EQ(Export(SceneJson(TriangleNode("Body")), "/dev/full"), 0);
  ASSERT_EQ(MessageBoxes().size(), 1u);
  EXPECT_EQ(MessageBoxes()[0], "Error|Error writing /dev/full: No space left on device|GetLastError() = 28");

  // The settings file, written first, stops at a file size limit.
  ResetUserSession();
  // The old limits are kept so they can be restored right after the export.
  rlimit previous;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
  rlimit small = previous;
  small.rlim_cur = 100;
  // Going past RLIMIT_FSIZE raises SIGXFSZ, which by default ends the process; with it ignored,
  // the write fails with EFBIG (27), "File too large".
  auto handler = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  Answer({{"ANIM Export", {}, "OK"}, {"MDS Compile", {}, "YES"}, {"Level of Detail (LOD)", {}, "OK"}});
  int answer = Export(SceneJson(TriangleNode("Body")));
  setrlimit(RLIMIT_FSIZE, &previous);
  std::signal(SIGXFSZ, handler);
  EXPECT_EQ(answer, 0);
  EXPECT_EQ(MessageBoxes(), std::vector<std::string>{"Error|Error writing " + Dir() +
                                                     "/model.skd: File too large|GetLastError() = 27"});
  // The failed export leaves no file at the target path.
  EXPECT_FALSE(Exists(Target()));
}

}  // namespace
