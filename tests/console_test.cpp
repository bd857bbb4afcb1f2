// Verbose output, path helpers and comparisons.
#include "compiler/console.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "compiler/paths.h"
#include "tests/test_support.h"

using namespace corvask;

namespace {

class Console : public CompilerTest {};

// Verbose output holds for the life of its scope and comes back to what it
// was, also when a scope ends by a fatal error.
TEST_F(Console, VerboseOutputLastsForItsScope) {
  // said captures what one Verbose call prints under the verbose setting in force at that moment.
  auto said = [] { return CaptureOutput([] { Verbose("%d", 7); }); };
  EXPECT_EQ(said(), "");
  {
    VerboseOutput on(true);
    EXPECT_EQ(said(), "7");
    {
      VerboseOutput off(false);
      EXPECT_EQ(said(), "");
    }
    EXPECT_EQ(said(), "7");
    // Fatal leaves the lambda before its end. said still gives 7 afterwards, so the inner
    // VerboseOutput put back the outer value on that path too.
    FatalMessage([] {
      VerboseOutput off(false);
      Fatal("stop");
    });
    EXPECT_EQ(said(), "7");
  }
  EXPECT_EQ(said(), "");
}

// Only a dot after the last slash or backslash starts an extension, and only the last extension is
// removed. A name whose only dot comes first, such as .hidden, keeps it.
TEST_F(Console, StripExtension) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"dir/name.ext", "dir/name"}, {"dir.x/name", "dir.x/name"}, {"dir.x\\name", "dir.x\\name"},
      {".hidden", ".hidden"},       {"", ""},                     {"a.b.c", "a.b"},
      {"x", "x"},                   {"C:\\art.old\\hero.skl", "C:\\art.old\\hero"},
  };
  for (const Case& c : cases) {
    std::string path = c.in;
    StripExtension(path);
    EXPECT_EQ(path, c.out) << c.in;
  }
}

// Results are -1, 0 or 1, and a string that is a prefix of the other sorts first. Byte 0xe9 read
// as a signed char is negative, so it sorts below a. The prefix form compares at most four
// characters here, and ta ends early, giving -1.
TEST_F(Console, CompareWithoutCase) {
  EXPECT_EQ(CompareNoCase("Bip01 Pelvis", "BIP01 PELVIS"), 0);
  EXPECT_EQ(CompareNoCase("abc", "ABD"), -1);
  EXPECT_EQ(CompareNoCase("ABD", "abc"), 1);
  EXPECT_EQ(CompareNoCase("ab", "abc"), -1);
  EXPECT_EQ(CompareNoCase("abc", "ab"), 1);
  EXPECT_EQ(CompareNoCase("\xe9", "a"), -1);  // bytes compare as signed
  EXPECT_EQ(CompareNoCasePrefix("tag_head", "TAG_", 4), 0);
  EXPECT_EQ(CompareNoCasePrefix("ta", "TAG_", 4), -1);
  EXPECT_TRUE(StartsWithNoCase("Tag_Hand", "tag_"));
  EXPECT_FALSE(StartsWithNoCase("tagx", "tag_"));
}

// Slash and backslash both separate directories. The last component is taken as a file name and is
// not created, and a second call over existing directories succeeds.
TEST_F(Console, CreatePathMakesEveryDirectoryOnTheWay) {
  std::string file = Dir() + "/out/a\\b/file.mds";
  CreatePath(file);
  EXPECT_TRUE(std::filesystem::is_directory(Dir() + "/out/a/b"));
  CreatePath(file);  // existing directories are fine
  EXPECT_FALSE(std::filesystem::exists(Dir() + "/out/a/b/file.mds"));
}

// Each failure message joins the action and path with the system's error text. FileTime gives -1
// for a missing file, FileExists is false for a directory, and reading fewer bytes than asked is
// fatal.
TEST_F(Console, FileHelpersReportFailures) {
  std::string missing = Dir() + "/none/x.mds";
  std::string message = FatalMessage([&] { OpenForReading(missing); });
  EXPECT_EQ(message, "Error opening " + missing + ": No such file or directory");
  EXPECT_EQ(FileTime(missing), -1);
  EXPECT_FALSE(FileExists(missing));
  EXPECT_FALSE(FileExists(Dir()));  // a directory is not a file

  std::string blocker = WriteFile("blocker", "x");
  message = FatalMessage([&] { MakeDirectory(blocker + "/sub"); });
  EXPECT_EQ(message, "mkdir " + blocker + "/sub: Not a directory");

  std::string shortFile = WriteFile("short", "abc");
  FileHandle file = OpenForReading(shortFile);
  char buffer[4];
  EXPECT_EQ(FatalMessage([&] { ReadExactly(file.get(), buffer, 4); }), "File read failure");
}

// SourcePath appends .skl even when one is present, while SecondaryPath appends it only to a name
// without an extension. A directory is joined with a backslash unless it ends in a separator or is
// a bare drive such as C:. Without -dest, the source keeps its own directory part. In the last
// checks a true fourth argument gives .skb even when the fifth is true.
TEST_F(Console, DerivedPaths) {
  EXPECT_EQ(SourcePath("hero"), "hero.skl");
  EXPECT_EQ(SourcePath("hero.skl"), "hero.skl.skl");
  struct Case {
    const char* dir;
    const char* dest;
    const char* source;
    const char* out;
  } cases[] = {
      {"out", nullptr, "models/hero.skl", "out\\models/hero.mds"},
      {"out", "final.txt", "models/hero.skl", "out\\final.mds"},
      {"", nullptr, "C:\\art.old\\hero.skl", "C:\\art.old\\hero.mds"},
      {"C:\\art.old", "hero", "x.skl", "C:\\art.old\\hero.mds"},
      {"d", nullptr, "hero.skl", "d\\hero.mds"},
      {"C:", nullptr, "hero.skl", "C:hero.mds"},
      {"out/", nullptr, "hero.skl", "out/hero.mds"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DestinationPath(DestinationDirectory(c.dir), c.dest, c.source, false, false), c.out) << c.out;
  }
  EXPECT_EQ(DestinationPath("", nullptr, "hero.skl", true, true), "hero.skb");
  EXPECT_EQ(DestinationPath("", nullptr, "hero.skl", false, true), "hero.md4");
  EXPECT_EQ(SecondaryPath("parts"), "parts.skl");
  EXPECT_EQ(SecondaryPath("parts.old"), "parts.old");
}

}  // namespace
