// The export run through the loaded plug-in: frame sampling, progress texts,
// cancel in the progress window, and the compiler launch.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "exporter/tests/plugin_harness.h"

using namespace host;

namespace {

using ExportRun = PluginTest;

// A dummy whose x position equals the tick, so each frame's offset shows
// the tick it was sampled at.
const char kMover[] =
    "{\"name\": \"Mover\", \"kind\": \"dummy\", \"keys\": [{\"tick\": 0, \"position\": [0, 0, 0]},"
    " {\"tick\": 16000, \"position\": [16000, 0, 0]}]}";

// A line is kept when the prefix matches at its very start, which is what rfind from position 0
// tests.
std::vector<std::string> LinesStartingWith(const std::vector<std::string>& lines, const std::string& prefix) {
  std::vector<std::string> found;
  for (const std::string& line : lines) {
    if (line.rfind(prefix, 0) == 0) found.push_back(line);
  }
  return found;
}

// Mover's x equals the tick, so the OFFSET lines show exactly which ticks were sampled.
TEST_F(ExportRun, SamplingTicks) {
  struct Case {
    std::vector<std::pair<int, std::string>> typed;
    int frames;
    // Each case gives the controls typed into the first dialog, the expected frame count, and the
    // first tick and tick step of the samples.
    int firstTick, step;
  } cases[] = {
      {{{1004, "30"}}, 10, 0, 160},
      {{{1004, "15"}}, 5, 0, 320},
      {{{1004, "10"}}, 3, 0, 480},
      {{{1004, "3"}}, 1, 0, 0},
      {{{1001, "2"}, {1002, "4"}}, 3, 320, 160},
  };
  for (const Case& c : cases) {
    ResetUserSession();
    AnswerNoCompile(c.typed);
    ASSERT_EQ(Export(SceneJson(kMover)), 1);
    std::vector<std::string> lines = FileLines(Target());
    // A case that types into control 1004 expects that text as the FRAMERATE value, for example
    // "15" as "FRAMERATE 15.000000"; the others expect 30.
    EXPECT_EQ(Section(lines, "FRAMERATE " + std::string(c.typed[0].first == 1004 ? c.typed[0].second : "30") +
                                 ".000000"),
              std::vector<std::string>{"NUMFRAMES " + std::to_string(c.frames)});
    std::vector<std::string> expected, texts;
    for (int f = 0; f < c.frames; ++f) {
      // With "15" this builds offsets for ticks 0, 320, 640, 960 and 1280.
      expected.push_back("OFFSET " + std::to_string(c.firstTick + f * c.step) + ".000000 0.000000 0.000000");
      texts.push_back("  text \"Converting frame " + std::to_string(f) + " of " + std::to_string(c.frames) +
                      "...\"");
    }
    EXPECT_EQ(LinesStartingWith(lines, "OFFSET"), expected) << c.frames;
    // One progress text per sampled frame, counted from 0 and naming the total.
    EXPECT_EQ(LinesStartingWith(Shown(), "  text \"Converting frame"), texts);
  }
}

TEST_F(ExportRun, CancelInTheProgressWindow) {
  std::string scene = SceneJson(TriangleNode("Body") + "," + kMover);
  // One cancel comes while an object is converted and one while frames are sampled.
  for (const char* trigger : {"Converting object 'Body' (0/1)...", "Converting frame 1 of 10..."}) {
    ResetUserSession();
    AnswerNoCompile();
    AddCancelTrigger(trigger);
    // A cancelled export still answers 1 but leaves no target file, shows no later frame text and
    // ends with the progress window closed.
    EXPECT_EQ(Export(scene), 1) << trigger;
    EXPECT_FALSE(Exists(Target())) << trigger;
    EXPECT_FALSE(WasShown("  text \"Converting frame 2 of 10...\"")) << trigger;
    EXPECT_EQ(Shown().back(), "window closed \"Exporting '" + Target() + "'\"") << trigger;
  }
}

TEST_F(ExportRun, ProgressTexts) {
  AnswerNoCompile();
  // A range of 0 to 160 ticks yields two frames.
  ASSERT_EQ(Export(SceneJson(kMover, 0, 160)), 1);
  std::vector<std::string> expected = {
      "window \"Exporting '" + Target() + "'\"", "  text \"Allocating memory...\"",
      "  text \"Converting frame 0 of 2...\"",    "  text \"Converting frame 1 of 2...\"",
      "  text \"Writing file ...\"",               "window closed \"Exporting '" + Target() + "'\""};
  std::vector<std::string> shown = Shown();
  ASSERT_GE(shown.size(), expected.size());
  // Only the tail is compared, because dialog lines come before the progress window opens.
  EXPECT_EQ(std::vector<std::string>(shown.end() - static_cast<long>(expected.size()), shown.end()), expected);
}

// One tick per frame over the widest ranges: more frames than an int holds.
TEST_F(ExportRun, RangesBeyondTheIntRangeCannotBeHeld) {
  // At one tick per frame, the first range already asks for 2^31 frames.
  for (const char* range : {"[0, 2147483647]", "[-2147483648, 2147483647]"}) {
    ResetUserSession();
    AnswerNoCompile();
    std::string scene = std::string("{\"ticksPerFrame\": 1, \"frameRate\": 30, \"animationRange\": ") + range +
                        ", \"nodes\": [" + kMover + "]}";
    // The export answers 0 with only the allocation error box, after the "Allocating memory" step
    // was shown and with the window closed last.
    EXPECT_EQ(Export(scene), 0) << range;
    EXPECT_EQ(MessageBoxes(),
              std::vector<std::string>{"Error|Could not allocate memory for export|GetLastError() = 0"})
        << range;
    EXPECT_TRUE(WasShown("  text \"Allocating memory...\"")) << range;
    EXPECT_EQ(Shown().back(), "window closed \"Exporting '" + Target() + "'\"") << range;
  }
}

class CompilerLaunch : public PluginTest {
 protected:
  void SetUp() override {
    PluginTest::SetUp();
    ASSERT_NE(getcwd(previous_, sizeof(previous_)), nullptr);
    // Working in the scratch directory makes relative paths such as "C:/models" land there;
    // TearDown restores the previous directory.
    ASSERT_EQ(chdir(Dir().c_str()), 0);
  }
  void TearDown() override {
    ASSERT_EQ(chdir(previous_), 0);
    PluginTest::TearDown();
  }
  // An executable placeholder for the compiler.
  static void MakeProgram(const std::string& path) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::FILE* file = std::fopen(path.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    // The placeholder only has to exist and be executable; it stays empty.
    chmod(path.c_str(), 0755);
  }
  int ExportCompiled(const std::string& target) {
    Answer({{"ANIM Export", {}, "OK"}, {"MDS Compile", {}, "YES"}, {"Level of Detail (LOD)", {}, "OK"}});
    return Export(SceneJson(TriangleNode("Body")), target);
  }

 private:
  char previous_[4096];
};

// Backslash paths read as directories here, so the host's own example runs
// in a scratch directory that holds "C:".
TEST_F(CompilerLaunch, CommandLineForBody) {
  std::filesystem::create_directories("C:/models");
  MakeProgram("C:/host/plugins/corvask.dll");
  // The compiler is expected in the plugins directory beside the host program, and its model
  // argument is the target's file name without extension.
  SetHostProgramPath("C:\\host\\host.exe");
  EXPECT_EQ(ExportCompiled("C:\\models\\body.skl"), 1);
  EXPECT_TRUE(WasShown("start process: \"C:\\host\\plugins\\corvask.dll\" \"body\""));
  EXPECT_TRUE(WasShown("  argument \"C:\\host\\plugins\\corvask.dll\""));
  EXPECT_TRUE(WasShown("  argument \"body\""));
  // The process starts in the target's directory, written with forward slashes.
  EXPECT_TRUE(WasShown("  directory \"C:/models/\""));
  EXPECT_TRUE(Exists("C:/models/body.skl"));
  // Both the skeleton file and the settings file are in place.
  EXPECT_TRUE(Exists("C:/models/body.skd"));
}

TEST_F(CompilerLaunch, ModelNameIsOneArgument) {
  MakeProgram(Dir() + "/host/plugins/corvask.dll");
  SetHostProgramPath(Dir() + "/host/host");
  struct Case {
    const char* file;
    const char* argument;
  } cases[] = {
      {"my model.skl", "my model"},
      {"-md4 -force.skl", "./-md4 -force"},
      {"say \"hi\".skl", "say \"hi\""},
  };
  for (const Case& c : cases) {
    ResetUserSession();
    std::filesystem::create_directories(Dir() + "/out");
    EXPECT_EQ(ExportCompiled(Dir() + "/out/" + c.file), 1);
    std::vector<std::string> arguments = LinesStartingWith(Shown(), "  argument");
    // The plugins directory and the compiler's name are joined with a backslash, giving Dir() +
    // "/host/plugins\corvask.dll".
    EXPECT_EQ(arguments, (std::vector<std::string>{"  argument \"" + Dir() + "/host/plugins\\corvask.dll\"",
                                                   "  argument \"" + std::string(c.argument) + "\""}));
    EXPECT_TRUE(WasShown("  directory \"" + Dir() + "/out/\""));
  }
}

TEST_F(CompilerLaunch, FailuresToStart) {
  // With no host program path the error box appears, yet the export answers 1 and keeps the
  // written file.
  SetHostProgramPath("");
  EXPECT_EQ(ExportCompiled(Target()), 1);
  EXPECT_EQ(MessageBoxes(), std::vector<std::string>{"Error|Couldn't find the corvask.dll!| Make sure it is in "
                                                     "the plugins directory!|Cannot create the MDS file!|"});
  EXPECT_TRUE(Exists(Target()));

  ResetUserSession();
  SetHostProgramPath(Dir() + "/elsewhere/host");
  // A host path whose plugins directory holds no compiler makes the export answer 0 without any
  // box.
  EXPECT_EQ(ExportCompiled(Target()), 0);
  EXPECT_TRUE(MessageBoxes().empty());
}

}  // namespace
