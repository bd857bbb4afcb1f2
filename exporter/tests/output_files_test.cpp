// How the skeleton and settings files reach the disk: complete or not at
// all, and the settings file only beside a complete skeleton file.
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <set>

#include "exporter/tests/plugin_harness.h"

using namespace host;

namespace {

using OutputFiles = PluginTest;

std::string Dummies(int count) {
  std::string nodes;
  for (int i = 0; i < count; ++i) {
    nodes += (i > 0 ? "," : "") + std::string("{\"name\": \"n") + std::to_string(i) + "\", \"kind\": \"dummy\"}";
  }
  return nodes;
}

void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream out(path);
  out << text;
}

std::set<std::string> DirectoryEntries(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) names.insert(entry.path().filename());
  return names;
}

mode_t Mode(const std::string& path) {
  struct stat s;
  return stat(path.c_str(), &s) == 0 ? (s.st_mode & 07777) : 0;
}

// An export that fails or is cancelled after the settings file was written
// leaves the earlier skeleton and settings files as they were, and nothing
// else beside them.
TEST_F(OutputFiles, AnExportThatDoesNotFinishLeavesTheEarlierFiles) {
  const std::vector<DialogAction> compile = {
      {"ANIM Export", {}, "OK"}, {"MDS Compile", {}, "YES"}, {"Level of Detail (LOD)", {}, "OK"}};
  const std::vector<DialogAction> compileNoFrames = {
      {"ANIM Export", {{1004, "0"}}, "OK"}, {"MDS Compile", {}, "YES"}, {"Level of Detail (LOD)", {}, "OK"}};
  struct Case {
    const char* what;
    std::vector<DialogAction> script;
    std::string scene;
    const char* cancelAt;
    rlim_t fileSizeLimit;  // 0: none
    int answer;
  } cases[] = {
      {"no frame", compileNoFrames, SceneJson(Dummies(1)), nullptr, 0, 0},
      {"bone limit", compile, SceneJson(Dummies(257), 0, 0), nullptr, 0, 0},
      {"cancelled", compile, SceneJson(Dummies(1)), "Converting frame 0 of 10...", 0, 1},
      // The settings file fits under the limit, the skeleton file does not.
      {"skeleton cut short", compile, SceneJson(Dummies(3)), nullptr, 1000, 0},
  };
  const std::string settings = Dir() + "/model.skd";
  for (const Case& c : cases) {
    ResetUserSession();
    WriteFile(Target(), "old skeleton\n");
    WriteFile(settings, "old settings\n");
    Answer(c.script);
    if (c.cancelAt != nullptr) AddCancelTrigger(c.cancelAt);
    rlimit previous;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    auto handler = std::signal(SIGXFSZ, SIG_IGN);
    if (c.fileSizeLimit != 0) {
      rlimit small = previous;
      small.rlim_cur = c.fileSizeLimit;
      ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    }
    int answer = Export(c.scene);
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, handler);

    EXPECT_EQ(answer, c.answer) << c.what;
    if (c.fileSizeLimit != 0) {
      EXPECT_EQ(MessageBoxes(), std::vector<std::string>{"Error|Error writing " + Target() +
                                                         ": File too large|GetLastError() = 27"});
    }
    EXPECT_EQ(FileLines(Target()), std::vector<std::string>{"old skeleton"}) << c.what;
    EXPECT_EQ(FileLines(settings), std::vector<std::string>{"old settings"}) << c.what;
    EXPECT_EQ(DirectoryEntries(Dir()), (std::set<std::string>{"model.skl", "model.skd"})) << c.what;
  }
}

// A finished export replaces both files; a replaced file keeps its
// permissions, a new one gets those the file mask allows.
TEST_F(OutputFiles, FinishedFilesReplaceTheEarlierOnes) {
  const std::string settings = Dir() + "/model.skd";
  WriteFile(Target(), "old skeleton\n");
  WriteFile(settings, "old settings\n");
  ASSERT_EQ(chmod(Target().c_str(), 0600), 0);
  Answer({{"ANIM Export", {}, "OK"}, {"MDS Compile", {}, "YES"}, {"Level of Detail (LOD)", {}, "OK"}});
  mode_t mask = umask(022);
  int answer = Export(SceneJson(Dummies(1)));
  umask(mask);
  ASSERT_EQ(answer, 1);
  EXPECT_EQ(FileLines(Target()).at(6), "SKELETON");
  EXPECT_EQ(FileLines(settings).at(6), "VERSION 1");
  EXPECT_EQ(Mode(Target()), 0600u);
  EXPECT_EQ(DirectoryEntries(Dir()), (std::set<std::string>{"model.skl", "model.skd"}));

  ResetUserSession();
  std::remove(Target().c_str());
  std::remove(settings.c_str());
  Answer({{"ANIM Export", {}, "OK"}, {"MDS Compile", {}, "YES"}, {"Level of Detail (LOD)", {}, "OK"}});
  mask = umask(022);
  answer = Export(SceneJson(Dummies(1)));
  umask(mask);
  ASSERT_EQ(answer, 1);
  EXPECT_EQ(Mode(Target()), 0644u);
  EXPECT_EQ(Mode(settings), 0644u);
}

}  // namespace
