// The command line read into settings: what each option stores, the paths
// made from them, and option lookup. The messages and their order are the
// driver tests' part.
#include "compiler/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compiler/console.h"
#include "tests/test_support.h"

using namespace corvask;

namespace {

class CommandLine : public CompilerTest {
 protected:
  // The settings of "corvask ARGS...", with what the reading printed.
  Settings Read(std::vector<std::string> args) {
    args.insert(args.begin(), "corvask");
    std::vector<const char*> argv;
    for (const std::string& a : args) argv.push_back(a.c_str());
    Settings settings;
    printed_ = CaptureOutput([&] { settings = ReadCommandLine(static_cast<int>(argv.size()), argv.data()); });
    return settings;
  }
  const std::string& Printed() const { return printed_; }

 private:
  std::string printed_;
};

TEST_F(CommandLine, FindOptionMatchesWholeArgumentsWithoutCase) {
  const char* argv[] = {"corvask", "-md4", "hero", "-MD4", "-md4x", "-scale"};
  EXPECT_EQ(FindOption(6, argv, "-md4"), 1);  // the model name's position counts too
  EXPECT_EQ(FindOption(6, argv, "-SCALE"), 5);
  EXPECT_EQ(FindOption(6, argv, "-md4x"), 4);
  EXPECT_EQ(FindOption(6, argv, "-md"), 0);
  EXPECT_EQ(FindOption(6, argv, "corvask"), 0);  // the program name is never examined
}

TEST_F(CommandLine, ModelNameAloneGivesTheDefaults) {
  Settings s = Read({"art/hero"});
  EXPECT_EQ(Printed(), "");
  EXPECT_EQ(s.source, "art/hero.skl");
  EXPECT_EQ(s.destination, "art/hero.mds");
  EXPECT_EQ(s.surfaceFile, "");
  EXPECT_EQ(s.bonesFile, "");
  EXPECT_FALSE(s.verbose || s.rebuild || s.md4 || s.baseFrame || s.loop || s.reverse || s.noLod || s.fps.has_value());
  EXPECT_EQ(s.maxBones, 8);
  EXPECT_EQ(s.weightThreshold, 0.01f);
  EXPECT_EQ(s.scale, 1.0);
  EXPECT_STREQ(s.originName.Text(), "origin");
  EXPECT_EQ(s.ignoreNames.Count(), 0);
}

TEST_F(CommandLine, OptionsStoreTheirValuesWhereverTheyStand) {
  Settings s = Read({"hero", "-LOOP", "-fps", "15", "-offset", "1", "2", "3", "-maxbones", "3", "-md4", "-scale",
                     "2.5", "-weightthreshold", "0.5", "-origin", "root", "-force", "-nolod", "-reverse"});
  EXPECT_TRUE(s.loop && s.md4 && s.rebuild && s.noLod && s.reverse);
  EXPECT_EQ(s.fps, 15.0f);
  EXPECT_EQ(s.offset.x, -2.0f);  // kept turned like the model: (-y, x, z)
  EXPECT_EQ(s.offset.y, 1.0f);
  EXPECT_EQ(s.offset.z, 3.0f);
  EXPECT_EQ(s.maxBones, 3);
  EXPECT_EQ(s.scale, 2.5);
  EXPECT_EQ(s.weightThreshold, 0.5f);
  EXPECT_STREQ(s.originName.Text(), "root");
  EXPECT_EQ(s.destination, "hero.md4");
  EXPECT_EQ(Printed(), " forced no timecheck performed.\n");

  // -origin as the last argument names no origin; no warning either.
  s = Read({"hero", "-origin"});
  EXPECT_STREQ(s.originName.Text(), "");
  EXPECT_EQ(Printed(), "");
}

TEST_F(CommandLine, PathsComeFromTheirOptions) {
  struct Case {
    std::vector<std::string> args;
    const char* destination;
    const char* surfaceFile;
    const char* bonesFile;
  } cases[] = {
      {{"hero", "-uvb", "both"}, "hero.mds", "both.skl", "both.skl"},
      {{"hero", "-uvb", "both", "-uv", "faces.v2"}, "hero.mds", "faces.v2", "both.skl"},
      {{"hero", "-bones", "rig", "-uvb", "both"}, "hero.mds", "both.skl", "rig.skl"},
      {{"hero", "-baseframe", "-md4", "-dest", "run.old"}, "run.skb", "", ""},
      {{"hero", "-destdir", "out", "-dest", "x/run"}, "out\\x/run.mds", "", ""},
      {{"hero", "-dest", "", "-md4"}, ".md4", "", ""},
  };
  for (const Case& c : cases) {
    Settings s = Read(c.args);
    EXPECT_EQ(s.destination, c.destination) << c.args[1];
    EXPECT_EQ(s.surfaceFile, c.surfaceFile) << c.args[1];
    EXPECT_EQ(s.bonesFile, c.bonesFile) << c.args[1];
  }
}

// The names reach both models; the console names the file once for each.
TEST_F(CommandLine, IgnoreFileNamesAreRead) {
  std::string path = WriteFile("skip.txt", "skin_b \"eye lash\"\n");
  Settings s = Read({"hero", "-ignore", path});
  ASSERT_EQ(s.ignoreNames.Count(), 2);
  EXPECT_STREQ(s.ignoreNames.ObjectAt(1).Text(), "skin_b");
  EXPECT_STREQ(s.ignoreNames.ObjectAt(2).Text(), "eye lash");
  EXPECT_EQ(Printed(), " reading ignore file " + path + ".\n reading ignore file " + path + ".\n");
}

}  // namespace
