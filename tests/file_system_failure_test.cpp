// What the compiler does when the file system is in its way: folders that
// cannot be made, directories and pipes where files belong. Each case ends
// with the fatal message and status 1, and an earlier destination survives
// byte for byte with no temporary file left beside it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "tests/test_support.h"

namespace {

namespace fs = std::filesystem;

const char kBanner[] = "\n************ ERROR ************\n";

// One bone, one triangle, two frames: the smallest model that builds.
const char kModel[] =
    "SKELETON\nVERSION 1\nNUMMATERIALS 1\nMATERIAL 0 skin\nNUMBONES 1\nBONE 0 -1 root\n"
    "NUMVERTS 3\n"
    "VERT 0\nNORMAL 0 0 1\nBONES 1\nBONE 0 1 0 0 0\n"
    "VERT 1\nNORMAL 0 0 1\nBONES 1\nBONE 0 1 1 0 0\n"
    "VERT 2\nNORMAL 0 0 1\nBONES 1\nBONE 0 1 0 1 0\n"
    "NUMFACES 1\nTRI 0 0 0 0 1 1 0 2 0 1\nFRAMERATE 30\nNUMFRAMES 2\n"
    "FRAME 0\nBONE 0\nOFFSET 0 0 0\nX 1 0 0\nY 0 1 0\nZ 0 0 1\n"
    "FRAME 1\nBONE 0\nOFFSET 1 0 0\nX 1 0 0\nY 0 1 0\nZ 0 0 1\nEND\n";
const char kSettings[] = "VERSION 1\nNUMSPINEBONES 0\nLODFRAME 0\nLODSCALE 1\nLODBIAS 0\n";
const char kEarlier[] = "an earlier build";

// Runs from inside the scratch directory so that the paths in the messages
// are the short relative ones a user would type.
class FileSystemFailure : public CompilerTest {
 protected:
  void SetUp() override {
    CompilerTest::SetUp();
    WriteFile("m.skl", kModel);
    WriteFile("m.skd", kSettings);
    previous_ = fs::current_path();
    fs::current_path(Dir());
  }
  void TearDown() override {
    fs::current_path(previous_);
    CompilerTest::TearDown();
  }

 private:
  fs::path previous_;
};

void MakeFile(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

void MakeFifo(const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0644), 0) << path; }

std::string Failure(const std::string& message) { return kBanner + message + "\n"; }

bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

TEST_F(FileSystemFailure, EndsWithTheMessageAndKeepsWhatWasThere) {
  struct Case {
    const char* what;
    std::function<void()> prepare;
    std::vector<std::string> args;
    std::string message;
    const char* earlier;  // a destination that must survive, or nullptr
  };
  const Case cases[] = {
      {"destination folder behind a regular file", [] { MakeFile("blocked", "x"); },
       {"m", "-destdir", "blocked/sub"},
       Failure(std::string("mkdir blocked/sub: ") + std::strerror(ENOTDIR)), nullptr},
      {"destination folder whose name is taken by a file", [] { MakeFile("out", "x"); },
       {"m", "-destdir", "out", "-force"},
       Failure(std::string("Error opening out\\m.mds: ") + std::strerror(ENOTDIR)), nullptr},
      {"destination is a directory: the up-to-date test cannot read it", [] { fs::create_directory("m.mds"); },
       {"m"}, Failure("File read failure"), nullptr},
      {"destination is a directory, forced: the writer cannot open it", [] { fs::create_directory("m.md4"); },
       {"m", "-md4", "-force"}, "Saving MD4 to m.md4\n" + Failure(std::string("Error opening m.md4: ") + std::strerror(EISDIR)),
       nullptr},
      {"base frame destination is a directory, forced", [] { fs::create_directory("m.skb"); },
       {"m", "-baseframe", "-force"},
       "Saving baseframe to m.skb\n" + Failure(std::string("Error opening m.skb: ") + std::strerror(EISDIR)), nullptr},
      {"destination is a pipe", [] { MakeFifo("m.mds"); }, {"m"},
       Failure("Error opening m.mds: not a regular file"), nullptr},
      {"destination is a pipe, forced", [] { MakeFifo("m.skb"); }, {"m", "-baseframe", "-force"},
       Failure("Error opening m.skb: not a regular file"), nullptr},
      {"source is a directory", [] { fs::create_directory("d.skl"); }, {"d"}, Failure("File 'd.skl' not found"),
       nullptr},
      {"source is a pipe", [] { MakeFifo("p.skl"); }, {"p"}, Failure("File 'p.skl' not found"), nullptr},
      {"build fails after an earlier one",
       [] {
         MakeFile("m.mds", kEarlier);
         fs::remove("m.skd");
       },
       {"m", "-force"}, Failure("Script::LoadFile :: Couldn't load m.skd\n"), "m.mds"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const fs::directory_entry& entry : fs::directory_iterator(".")) {
      std::string name = entry.path().filename().string();
      if (name != "m.skl" && name != "m.skd") fs::remove_all(entry.path());
    }
    if (!fs::exists("m.skd")) MakeFile("m.skd", kSettings);
    c.prepare();
    fs::file_time_type before =
        c.earlier != nullptr ? fs::last_write_time(c.earlier) : fs::file_time_type::min();

    CompilerRun r = RunCorvask(c.args);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(EndsWith(r.output, c.message)) << r.output;
    if (c.earlier != nullptr) {
      EXPECT_EQ(ReadWholeFile(c.earlier), kEarlier);
      EXPECT_EQ(fs::last_write_time(c.earlier), before);
    }
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(".")) {
      EXPECT_FALSE(IsTemporaryOutput(entry.path().filename())) << entry.path();
    }
  }
}

// A directory where the model belongs does not stop the build early: every
// stage runs and prints as usual, and only the writer fails on it.
TEST_F(FileSystemFailure, ADirectoryDestinationFailsOnlyInTheWriter) {
  fs::create_directory("m.mds");
  CompilerRun r = RunCorvask({"m", "-force", "-verbose"});
  EXPECT_EQ(r.status, 1);
  for (const char* line : {" forced no timecheck performed.\n", "removed 0 bones, 1 remain\n",
                           "Saving Vorthal Skeletal Model (MDS) to m.mds\n"}) {
    EXPECT_NE(r.output.find(line), std::string::npos) << line << r.output;
  }
  EXPECT_TRUE(EndsWith(r.output, Failure(std::string("Error opening m.mds: ") + std::strerror(EISDIR)))) << r.output;
  EXPECT_TRUE(fs::is_directory("m.mds"));
  for (const fs::directory_entry& entry : fs::directory_iterator(".")) {
    EXPECT_FALSE(IsTemporaryOutput(entry.path().filename())) << entry.path();
  }
}

// The same obstacles gone, the same command builds: the failures above come
// from the file system, not from the model.
TEST_F(FileSystemFailure, TheModelItselfBuilds) {
  MakeFile("m.mds", kEarlier);
  CompilerRun r = RunCorvask({"m", "-force"});
  EXPECT_EQ(r.status, 0) << r.output;
  std::string written = ReadWholeFile("m.mds");
  ASSERT_GE(written.size(), 8u);
  EXPECT_NE(written, kEarlier);
  for (const fs::directory_entry& entry : fs::directory_iterator(".")) {
    EXPECT_FALSE(IsTemporaryOutput(entry.path().filename())) << entry.path();
  }
}

}  // namespace
