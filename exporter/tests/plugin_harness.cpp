// Test harness for exports through the loaded plug-in.
#include "exporter/tests/plugin_harness.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "exporter/host_program/plugin_loader.h"
#include "exporter/host_program/scene_file.h"

using namespace host;

// Loads the descriptor on the first call and keeps it in a function-local static, so later calls
// return the cached pointer without searching again. If no "skl" exporter is found in the plugins
// folder, the error is reported and the whole test program aborts, because no export test can run
// without it.
ClassDesc* PluginClassDesc() {
  static ExporterPlugin plugin;
  if (plugin.classDesc == nullptr) {
    std::string error;
    if (!FindExporterPlugin(TAVLIN_PLUGINS_DIR, "skl", &plugin, &error)) {
      ADD_FAILURE() << error;
      std::abort();
    }
  }
  return plugin.classDesc;
}

// Each test starts from a reset user session and a fresh temporary directory. Started processes
// are only recorded unless a fixture turns starting back on.
void PluginTest::SetUp() {
  ResetUserSession();
  SetStartProcesses(false);
  // A host program with the compiler beside it; processes are only recorded.
  SetHostProgramPath(TAVLIN_PLUGINS_DIR "../tavlin-host");
  // mkdtemp replaces the trailing XXXXXX in place, so the pattern must be a writable array. On
  // failure the ASSERT leaves SetUp early with dir_ empty.
  char pattern[] = "/tmp/tavlin_test_XXXXXX";
  char* made = mkdtemp(pattern);
  ASSERT_NE(made, nullptr);
  dir_ = made;
}

void PluginTest::TearDown() {
  // Processes started during the test are waited for first; only then is the directory removed.
  // The error_code overload keeps a failed removal from throwing in TearDown.
  WaitForStartedProcesses();
  std::error_code ec;
  std::filesystem::remove_all(dir_, ec);
}

void PluginTest::Answer(const std::vector<DialogAction>& actions) {
  for (const DialogAction& action : actions) AddDialogAction(action);
}

void PluginTest::AnswerNoCompile(const std::vector<std::pair<int, std::string>>& animFields) {
  Answer({{"ANIM Export", animFields, "OK"}, {"MDS Compile", {}, "NO"}});
}

// A fresh exporter object is made from the descriptor on every call and deleted on return. The
// parsed scene lives until DoExport returns, since the exporter is handed pointers into it.
int PluginTest::Export(const std::string& sceneJson, const std::string& target, bool suppressPrompts) {
  std::unique_ptr<LoadedScene> scene = ParseScene(sceneJson);
  std::unique_ptr<SceneExport> exporter(static_cast<SceneExport*>(PluginClassDesc()->Create(false)));
  return exporter->DoExport(target.c_str(), &scene->exportInterface, &scene->host, suppressPrompts, 0);
}

std::vector<std::string> PluginTest::FileLines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

bool PluginTest::Exists(const std::string& path) { return std::filesystem::exists(path); }

// A line starting with `message box "` opens a box, and its caption is the rest of the line
// without the closing quote. Following lines indented by two spaces join it after a "|", and any
// other line closes it. For example, `message box "Error"` then `  File too large` gives
// "Error|File too large".
std::vector<std::string> PluginTest::MessageBoxes() {
  std::vector<std::string> boxes;
  const std::string head = "message box \"";
  bool inBox = false;
  for (const std::string& line : OutputLines()) {
    // rfind from position 0 matches only at the start, so it acts as a prefix test.
    if (line.rfind(head, 0) == 0) {
      boxes.push_back(line.substr(head.size(), line.size() - head.size() - 1));
      inBox = true;
    } else if (inBox && line.rfind("  ", 0) == 0) {
      boxes.back() += "|" + line.substr(2);
    } else {
      inBox = false;
    }
  }
  return boxes;
}

bool PluginTest::WasShown(const std::string& line) {
  for (const std::string& shown : OutputLines()) {
    if (shown == line) return true;
  }
  return false;
}

// The keyword line itself is left out and the section stops at the first blank line after it. When
// the keyword is absent, the result is empty.
std::vector<std::string> Section(const std::vector<std::string>& lines, const std::string& keyword) {
  std::vector<std::string> section;
  bool inside = false;
  for (const std::string& line : lines) {
    if (!inside && line == keyword) {
      inside = true;
      continue;
    }
    if (inside) {
      if (line.empty()) break;
      section.push_back(line);
    }
  }
  return section;
}

// Output is read in 4096-byte chunks until end of file before pclose collects the status. A
// command ended by a signal answers -1, as does a failed popen, which leaves output untouched.
int RunCommand(const std::string& command, std::string* output) {
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return -1;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0) output->append(buffer, n);
  int status = pclose(pipe);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

// With the default range of 0 to 1440 ticks at 160 ticks per frame, the scene spans frames 0 to 9.
std::string SceneJson(const std::string& nodes, int startTick, int endTick) {
  return "{\"ticksPerFrame\": 160, \"frameRate\": 30, \"animationRange\": [" + std::to_string(startTick) +
         ", " + std::to_string(endTick) + "], \"nodes\": [" + nodes + "]}";
}

// A non-empty extra is added after a comma inside the node's object, so it must be whole JSON
// members.
std::string TriangleNode(const std::string& name, const std::string& extra) {
  return "{\"name\": \"" + name +
         "\", \"kind\": \"mesh\", \"mesh\": {\"vertices\": [[0,0,0],[1,0,0],[0,1,0]], "
         "\"faces\": [{\"v\": [0,1,2], \"smoothing\": 1}]}" +
         (extra.empty() ? "" : ", " + extra) + "}";
}
