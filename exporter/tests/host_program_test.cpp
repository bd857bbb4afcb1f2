// The host program's exit status follows the shell's convention: 0 when the
// export succeeded (and, with --wait, the compiler too), 1 when it failed,
// 2 when the export could not run.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "exporter/tests/plugin_harness.h"

namespace {

using HostProgram = PluginTest;

// The temporary stream is flushed and closed at the end of the statement, so the file is complete
// before it is used.
void WriteFile(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

// Action scripts name the dialogs in the order they open, with an optional button and typed
// controls.
const char kNoCompile[] = "[{\"dialog\": \"ANIM Export\"}, {\"dialog\": \"MDS Compile\", \"press\": \"NO\"}]";
// Typing "0" into control 1004 makes the export answer 0.
const char kNoFrame[] =
    "[{\"dialog\": \"ANIM Export\", \"type\": {\"1004\": \"0\"}}, {\"dialog\": \"MDS Compile\", \"press\": \"NO\"}]";
const char kCompile[] =
    "[{\"dialog\": \"ANIM Export\"}, {\"dialog\": \"MDS Compile\", \"press\": \"YES\"},"
    " {\"dialog\": \"Level of Detail (LOD)\"}]";
// The script expects a dialog named "LOD" while "ANIM Export" opens first, which ends the run with
// status 2.
const char kWrongDialog[] = "[{\"dialog\": \"LOD\"}]";

TEST_F(HostProgram, ExitStatus) {
  const std::string scene = Dir() + "/scene.json";
  WriteFile(scene, SceneJson(TriangleNode("Body"), 0, 160));
  const std::string badScene = Dir() + "/bad.json";
  // The range's end, 4294967456, is beyond int, so the scene cannot be loaded and the run ends
  // with status 2.
  WriteFile(badScene, "{\"animationRange\": [0, 4294967456]}");
  struct Case {
    const char* what;
    const char* actions;
    std::string options;
    std::string scenePath;
    int status;
    // The case passes when this text appears anywhere in the output.
    const char* shown;  // a line of the output
  } cases[] = {
      {"export answers 1", kNoCompile, "", scene, 0, "export answer 1"},
      {"export answers 0", kNoFrame, "", scene, 1, "export answer 0"},
      {"compiled", kCompile, "--wait", scene, 0, "compiler exit status 0"},
      {"compiler not started", kCompile, "--no-process-start --wait", scene, 0, "export answer 1"},
      {"scene out of range", kNoCompile, "", badScene, 2,
       ": animationRange[1]: 4294967456 is out of range (-2147483648 to 2147483647)"},
      {"script does not fit", kWrongDialog, "", scene, 2,
       "tavlin-host: the script expects dialog \"LOD\" but \"ANIM Export\" opened"},
      {"usage", kNoCompile, "--no-such-option", scene, 2, "usage: tavlin-host"},
  };
  for (const Case& c : cases) {
    WriteFile(Dir() + "/actions.json", c.actions);
    std::string output;
    // Standard error is merged into the output, so error and usage messages are searched as well.
    int status = RunCommand(Quoted(TAVLIN_HOST_PROGRAM) + " " + c.options + " --actions " +
                                Quoted(Dir() + "/actions.json") + " " + Quoted(c.scenePath) + " " +
                                Quoted(Dir() + "/model.skl") + " 2>&1",
                            &output);
    EXPECT_EQ(status, c.status) << c.what << "\n" << output;
    EXPECT_NE(output.find(c.shown), std::string::npos) << c.what << "\n" << output;
  }
  // The scene's error names its file.
  std::string output;
  // Without --actions the scene error still comes first and starts with the program name and the
  // scene's path.
  RunCommand(Quoted(TAVLIN_HOST_PROGRAM) + " " + Quoted(badScene) + " " + Quoted(Dir() + "/model.skl") + " 2>&1",
             &output);
  EXPECT_NE(output.find("tavlin-host: " + badScene + ": animationRange[1]"), std::string::npos) << output;
}

// With --wait a compiler that fails makes the status 1. A copy of the host
// program with a failing compiler beside it stands in for a failed build.
TEST_F(HostProgram, FailedCompileWithWait) {
  namespace fs = std::filesystem;
  const std::string host = Dir() + "/host";
  fs::create_directories(host + "/plugins");
  // The copy finds its plug-in and the compiler in its own plugins directory.
  fs::copy_file(TAVLIN_HOST_PROGRAM, host + "/tavlin-host");
  fs::create_symlink(TAVLIN_PLUGINS_DIR "tavlin.dlu", host + "/plugins/tavlin.dlu");
  // A shell script that exits with 3 serves as the compiler.
  WriteFile(host + "/plugins/corvask.dll", "#!/bin/sh\nexit 3\n");
  chmod((host + "/plugins/corvask.dll").c_str(), 0755);
  WriteFile(Dir() + "/scene.json", SceneJson(TriangleNode("Body"), 0, 160));
  WriteFile(Dir() + "/actions.json", kCompile);
  for (const char* wait : {"--wait", ""}) {
    std::string output;
    int status = RunCommand(Quoted(host + "/tavlin-host") + " " + wait + " --actions " +
                                Quoted(Dir() + "/actions.json") + " " + Quoted(Dir() + "/scene.json") + " " +
                                Quoted(Dir() + "/model.skl") + " 2>&1",
                            &output);
    EXPECT_NE(output.find("export answer 1"), std::string::npos) << output;
    if (*wait != '\0') {
      // With --wait the compiler's status 3 is reported and turns the exit status into 1.
      EXPECT_EQ(status, 1) << output;
      EXPECT_NE(output.find("compiler exit status 3"), std::string::npos) << output;
    } else {
      EXPECT_EQ(status, 0) << output;  // nobody looked at the compiler
    }
  }
}

}  // namespace
