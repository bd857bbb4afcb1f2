// The writers' output file: a private temporary name beside the destination,
// the destination replaced only by a complete file, nothing left behind.
#include "compiler/write/output_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <set>
#include <string>

#include "tests/test_support.h"

using namespace corvask;

namespace {

namespace fs = std::filesystem;

class OutputFileTest : public CompilerTest {
 protected:
  // Names of the entries of Dir().
  std::set<std::string> Entries() const {
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(Dir())) names.insert(entry.path().filename());
    return names;
  }
};

// Two builds of the same destination at once each write their own temporary
// file; the destination holds whichever finished last, whole.
TEST_F(OutputFileTest, ConcurrentWritersOfOneDestinationDoNotMix) {
  std::string path = Dir() + "/hero.mds";
  {
    OutputFile first(path);
    OutputFile second(path);
    first.WriteBytes("first-", 6);
    second.WriteBytes("second", 6);
    first.WriteInt(1);
    second.WriteInt(2);
    std::set<std::string> during = Entries();
    ASSERT_EQ(during.size(), 2u);
    for (const std::string& name : during) {
      EXPECT_EQ(name.size(), std::string("hero.mds.p123456").size()) << name;
      EXPECT_EQ(name.rfind("hero.mds.p", 0), 0u) << name;
    }
    second.Finish();
    EXPECT_EQ(ReadWholeFile(path), std::string("second\x02\0\0\0", 10));
    first.Finish();
  }
  EXPECT_EQ(ReadWholeFile(path), std::string("first-\x01\0\0\0", 10));
  EXPECT_EQ(Entries(), std::set<std::string>{"hero.mds"});
}

// A writer that stops before Finish leaves neither a temporary file nor a
// changed destination.
TEST_F(OutputFileTest, AnUnfinishedWriterLeavesNothingBehind) {
  std::string path = WriteFile("hero.md4", "earlier");
  {
    OutputFile file(path);
    file.WriteZeros(1 << 17);  // past one flush to the temporary file
  }
  EXPECT_EQ(ReadWholeFile(path), "earlier");
  EXPECT_EQ(Entries(), std::set<std::string>{"hero.md4"});
}

// The finished file gets the permissions of any file the user creates (the
// umask decides), not the owner-only ones of a private temporary file.
TEST_F(OutputFileTest, TheFinishedFileHasTheUsualPermissions) {
  mode_t mask = umask(022);
  std::string path = Dir() + "/hero.skb";
  {
    OutputFile file(path);
    file.WriteShort(7);
    file.Finish();
  }
  umask(mask);
  struct stat status;
  ASSERT_EQ(stat(path.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0644u);
}

}  // namespace
