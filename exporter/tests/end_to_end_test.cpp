// The host program exports the example scene, answers YES to the compile
// question and waits for the compiler it started; the MDS file must be
// there and, when the inspection command is built, read back consistently.
#include <cstring>
#include <fstream>

#include "exporter/tests/plugin_harness.h"

namespace {

using EndToEnd = PluginTest;

TEST_F(EndToEnd, ExportCompilesToMds) {
  std::string output;
  int status = RunCommand(Quoted(TAVLIN_HOST_PROGRAM) + " --wait --actions " +
                       Quoted(TAVLIN_EXAMPLE_SCENES "/bending_strip_actions.json") + " " +
                       Quoted(TAVLIN_EXAMPLE_SCENES "/bending_strip.json") + " " + Quoted(Dir() + "/strip.skl"),
                   &output);
  EXPECT_EQ(status, 0) << output;  // exported and compiled
  EXPECT_NE(output.find("export answer 1\n"), std::string::npos) << output;
  EXPECT_NE(output.find("compiler exit status 0\n"), std::string::npos) << output;

  std::ifstream mds(Dir() + "/strip.mds", std::ios::binary);
  ASSERT_TRUE(mds.good()) << output;
  char ident[4];
  int32_t version = 0;
  mds.read(ident, 4);
  mds.read(reinterpret_cast<char*>(&version), 4);
  EXPECT_EQ(std::string(ident, 4), "MDSV");
  EXPECT_EQ(version, 4);

  if (!CORVASK_INSPECT_AVAILABLE) GTEST_SKIP() << "corvask-inspect is not part of this build";
  std::string report;
  EXPECT_EQ(RunCommand(Quoted(CORVASK_INSPECT) + " " + Quoted(Dir() + "/strip.mds"), &report), 0) << report;
}

}  // namespace
