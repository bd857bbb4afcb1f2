// Test harness: loads the plug-in from the plugins folder as the host does,
// builds scenes from JSON text, answers dialogs and runs exports.
#ifndef EXPORTER_TESTS_PLUGIN_HARNESS_H_
#define EXPORTER_TESTS_PLUGIN_HARNESS_H_

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exporter/host/host_plugin.h"
#include "exporter/host/host_user.h"

// The loaded plug-in's class descriptor (loaded once per test program).
host::ClassDesc* PluginClassDesc();

class PluginTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  const std::string& Dir() const { return dir_; }
  std::string Target() const { return dir_ + "/model.skl"; }

  // Answers the dialogs in this order.
  void Answer(const std::vector<host::DialogAction>& actions);
  // Answers ANIM Export with OK (fields typed as given) and the compile
  // question with NO.
  void AnswerNoCompile(const std::vector<std::pair<int, std::string>>& animFields = {});

  // Runs one export of the scene to the target; answers the export's answer.
  int Export(const std::string& sceneJson, const std::string& target, bool suppressPrompts = false);
  int Export(const std::string& sceneJson) { return Export(sceneJson, Target()); }

  // Lines of a file; empty when it does not exist.
  static std::vector<std::string> FileLines(const std::string& path);
  static bool Exists(const std::string& path);
  // The lines the host showed (dialogs, message boxes, progress texts).
  static const std::vector<std::string>& Shown() { return host::OutputLines(); }
  // Message boxes shown, each as "caption|line1|line2...".
  static std::vector<std::string> MessageBoxes();
  static bool WasShown(const std::string& line);

 private:
  std::string dir_;
};

// The lines of a file between the first line equal to keyword and the next
// blank line.
std::vector<std::string> Section(const std::vector<std::string>& lines, const std::string& keyword);



// Runs a shell command line; answers its exit status (-1 when it did not
// exit) and appends its standard output to output.
int RunCommand(const std::string& command, std::string* output);
// A path quoted for the shell (paths without single quotes).
std::string Quoted(const std::string& path);

// A scene file with the given nodes (a JSON array's contents), 160 ticks per
// frame at 30 frames per second, and the animation range in ticks.
std::string SceneJson(const std::string& nodes, int startTick = 0, int endTick = 1440);
// A visible mesh node with one triangle; extra is more JSON members.
std::string TriangleNode(const std::string& name, const std::string& extra = "");
#endif  // EXPORTER_TESTS_PLUGIN_HARNESS_H_
