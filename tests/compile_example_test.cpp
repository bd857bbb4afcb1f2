// Whole builds of the bundled example character through the program's
// entry point, read back through the model file readers.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/test_support.h"
#include "formats/model_files.h"

using namespace corvask;

namespace {

// Each test works on its own copy of the example, from inside its scratch
// directory, so that relative paths behave as on a user's command line.
class CompileExample : public CompilerTest {
 protected:
  // Copies the example skeleton and settings file into the scratch directory and makes that the
  // working directory. The old one is kept in previous_ so that TearDown can return to it before
  // the base TearDown runs.
  void SetUp() override {
    CompilerTest::SetUp();
    std::string examples = std::string(CORVASK_EXAMPLES) + "/";
    for (const char* name : {"hero.skl", "hero.skd"}) {
      std::filesystem::copy_file(examples + name, Dir() + "/" + name);
    }
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(Dir());
  }
  void TearDown() override {
    std::filesystem::current_path(previous_);
    CompilerTest::TearDown();
  }

 private:
  std::filesystem::path previous_;
};

// The file opens as out/hero.mds, yet both the printed path and the stored name join -destdir with
// a backslash. The origin marker counts among the surfaces.
TEST_F(CompileExample, WritesAConsistentMdsFile) {
  CompilerRun r = RunCorvask({"hero", "-destdir", "out"});
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("Saving Vorthal Skeletal Model (MDS) to out\\hero.mds\n"), std::string::npos);
  MdsFile file;
  ASSERT_EQ(ReadMdsFile("out/hero.mds", file), "");
  EXPECT_EQ(file.name, "out\\hero.mds");
  EXPECT_EQ(file.numFrames, 30);
  EXPECT_EQ(file.numTags, 2);
  std::vector<std::string> surfaces;
  for (const MdsSurface& s : file.surfaces) surfaces.push_back(s.name);
  EXPECT_EQ(surfaces, (std::vector<std::string>{"body", "head", "legs", "origin"}));
  EXPECT_EQ(file.bones[0].name, "Bip01 Pelvis");
  EXPECT_EQ(file.bones[0].parentIndex, -1);
}

// -loop drops the last frame, giving 29 where a plain build has 30. The base frame lists only the
// three meshes. The third run, without -md4 or -force, finds the destination newer than the source
// and skips.
TEST_F(CompileExample, WritesMd4AndBaseFrameFiles) {
  ASSERT_EQ(RunCorvask({"hero", "-md4", "-loop"}).status, 0);
  Md4File md4;
  ASSERT_EQ(ReadMd4File("hero.md4", md4), "");
  EXPECT_EQ(md4.numFrames, 29);
  ASSERT_EQ(md4.lods.size(), 1u);
  EXPECT_EQ(md4.lods[0].surfaces.size(), 5u);  // tag and origin markers included

  ASSERT_EQ(RunCorvask({"hero", "-baseframe", "-md4"}).status, 0);
  BaseFrameFile base;
  ASSERT_EQ(ReadBaseFrameFile("hero.skb", base), "");
  std::vector<std::string> surfaces;
  for (const BaseFrameSurface& s : base.surfaces) surfaces.push_back(s.name);
  EXPECT_EQ(surfaces, (std::vector<std::string>{"body", "head", "legs"}));

  // The base frame just written passes the up-to-date test.
  CompilerRun again = RunCorvask({"hero", "-baseframe", "-verbose"});
  EXPECT_EQ(again.status, 0);
  EXPECT_NE(again.output.find(" destination is newer than source, skipping.\n"), std::string::npos);
}

// Each variant rebuilds plain.mds over the previous one. Its bytes must equal the build with no
// extra option, so none of these options alters this example's output.
TEST_F(CompileExample, OptionsThatChangeNoOutputWriteTheSameBytes) {
  ASSERT_EQ(RunCorvask({"hero", "-dest", "plain"}).status, 0);
  std::string plain = ReadWholeFile("plain.mds");
  const std::vector<std::vector<std::string>> variants = {
      {"-noorigin"}, {"-noclampz"}, {"-zerox"},  {"-zeroy"},  {"-zeroz"},
      {"-clearx"},   {"-cleary"},   {"-clearz"}, {"-clearxy"}, {"-offset", "1", "2", "3"},
  };
  for (const auto& variant : variants) {
    std::vector<std::string> args = {"hero", "-dest", "plain"};
    args.insert(args.end(), variant.begin(), variant.end());
    ASSERT_EQ(RunCorvask(args).status, 0) << variant[0];
    EXPECT_EQ(ReadWholeFile("plain.mds"), plain) << variant[0];
  }
}

// rfind at position 0 checks that the output begins with the warning. The build still succeeds
// with 30 frames, so -baseframes was not taken for -baseframe.
TEST_F(CompileExample, AnUnknownOptionIsNamedBeforeTheBuildAndChangesNothing) {
  CompilerRun r = RunCorvask({"hero", "-baseframes"});
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(r.output.rfind(" >> Warning: unknown option -baseframes ignored\n", 0), 0u) << r.output;
  MdsFile file;
  ASSERT_EQ(ReadMdsFile("hero.mds", file), "");
  EXPECT_EQ(file.numFrames, 30);
}

// The ignore file holds a ';' comment line and HEAD in capitals, and the surface named head is
// left out, so names match without regard to case. -uvb hero takes both the surfaces and the bones
// from hero.skl.
TEST_F(CompileExample, SecondaryInputsAndTheIgnoreFile) {
  WriteFile("skip.txt", "; materials to leave out\nHEAD\n");
  CompilerRun r = RunCorvask({"hero", "-ignore", "skip.txt", "-uvb", "hero", "-verbose"});
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find(" reading ignore file skip.txt.\n reading ignore file skip.txt.\n"), std::string::npos);
  EXPECT_NE(r.output.find("Grabbing surfaces from hero.skl.\n"), std::string::npos);
  EXPECT_NE(r.output.find("Merging bones from hero.skl.\n"), std::string::npos);
  MdsFile file;
  ASSERT_EQ(ReadMdsFile("hero.mds", file), "");
  for (const MdsSurface& s : file.surfaces) EXPECT_NE(s.name, "head");
}

// hero.skd is rewritten with too few tokens, so the second build fails while reading it. The
// earlier hero.mds must keep its bytes, and no temporary output may remain in the directory.
TEST_F(CompileExample, AFailedBuildKeepsTheEarlierModel) {
  ASSERT_EQ(RunCorvask({"hero"}).status, 0);
  std::string before = ReadWholeFile("hero.mds");
  WriteFile("hero.skd", "VERSION 1\nNUMSPINEBONES 0\n");
  CompilerRun r = RunCorvask({"hero"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.output.find("End of token file reached prematurely"), std::string::npos) << r.output;
  EXPECT_EQ(ReadWholeFile("hero.mds"), before);
  for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(".")) {
    EXPECT_FALSE(IsTemporaryOutput(entry.path().filename())) << entry.path();
  }
}

// Only the text from the error banner on is compared, so anything printed before it is not
// checked.
TEST_F(CompileExample, AMissingSettingsFileStopsTheBuild) {
  std::filesystem::remove("hero.skd");
  CompilerRun r = RunCorvask({"hero"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.output.substr(r.output.find("\n************ ERROR")),
            "\n************ ERROR ************\nScript::LoadFile :: Couldn't load hero.skd\n\n");
}

}  // namespace
