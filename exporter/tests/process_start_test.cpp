// The host's process start as the compiler launch uses it: the started
// program holds no descriptor of the host but its standard three, and a host
// that runs export after export leaves no finished child unreaped.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "exporter/tests/plugin_harness.h"

using namespace host;

namespace {

// A compiler stand-in that lists its descriptors and where they lead.
const char kListDescriptors[] =
    "#!/bin/sh\n"
    "exec > descriptors.txt\n"
    "ls -l /proc/$$/fd\n";

class ProcessStart : public PluginTest {
 protected:
  void SetUp() override {
    PluginTest::SetUp();
    compiler_ = Dir() + "/host/plugins/corvask.dll";
    std::filesystem::create_directories(Dir() + "/host/plugins");
    std::filesystem::create_directories(Dir() + "/out");
    std::ofstream(compiler_) << kListDescriptors;
    chmod(compiler_.c_str(), 0755);
    SetHostProgramPath(Dir() + "/host/host");
    SetStartProcesses(true);
  }

  int ExportCompiled() {
    ResetUserSession();
    Answer({{"ANIM Export", {}, "OK"}, {"MDS Compile", {}, "YES"}, {"Level of Detail (LOD)", {}, "OK"}});
    return Export(SceneJson(TriangleNode("Body"), 0, 0), Dir() + "/out/model.skl");
  }

  std::string compiler_;
};

// Children of this process, by their state letter ('Z': finished, not reaped).
std::vector<char> ChildStates() {
  std::vector<char> states;
  DIR* proc = opendir("/proc");
  if (proc == nullptr) return states;
  std::string self = std::to_string(getpid());
  while (dirent* entry = readdir(proc)) {
    std::ifstream stat(std::string("/proc/") + entry->d_name + "/stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    // pid (name) state ppid ...: the name may hold blanks, so read after ')'.
    size_t close = line.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(line.substr(close + 1));
    char state = 0;
    std::string ppid;
    rest >> state >> ppid;
    if (ppid == self) states.push_back(state);
  }
  closedir(proc);
  return states;
}

TEST_F(ProcessStart, TheCompilerInheritsOnlyTheStandardDescriptors) {
  // A descriptor the host holds open without close-on-exec.
  int leaky = open("/dev/null", O_RDONLY);
  ASSERT_GE(leaky, 0);
  ASSERT_EQ(dup2(leaky, 77), 77);
  close(leaky);
  int answer = ExportCompiled();
  EXPECT_EQ(WaitForStartedProcesses(), 0);
  close(77);
  ASSERT_EQ(answer, 1);

  std::vector<std::string> lines = FileLines(Dir() + "/out/descriptors.txt");
  ASSERT_FALSE(lines.empty());
  for (const std::string& line : lines) {
    // "... <fd> -> <target>"; the first line is the total.
    size_t arrow = line.find(" -> ");
    if (arrow == std::string::npos) continue;
    size_t blank = line.rfind(' ', arrow - 1);
    int fd = std::stoi(line.substr(blank + 1, arrow - blank - 1));
    std::string target = line.substr(arrow + 4);
    // Beside 0 to 2 the shell holds its script open.
    if (fd <= 2 || target == compiler_) continue;
    ADD_FAILURE() << "inherited descriptor " << line;
  }
}

TEST_F(ProcessStart, FinishedCompilersAreReapedWithoutWaiting) {
  for (int i = 0; i < 5; ++i) ASSERT_EQ(ExportCompiled(), 1) << i;
  // The compilers end on their own; nobody waits for them here.
  std::vector<char> children = ChildStates();
  for (int round = 0; round < 200 && !children.empty(); ++round) {
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
    children = ChildStates();
  }
  EXPECT_TRUE(children.empty()) << children.size() << " children left, states "
                                << std::string(children.begin(), children.end());
}

}  // namespace
