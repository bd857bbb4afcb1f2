// Container, TextString and the steps of replacing a file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "common/container.h"
#include "common/file_replacement.h"
#include "common/text_string.h"
#include "tests/test_support.h"

using namespace common;

namespace {

// Capacity starts at zero and the first Append allocates ten slots. The eleventh Append doubles it
// to twenty. Append returns the new element's index, which counts from 1.
TEST(Container, GrowsFromTenByDoublingAndIndexesFromOne) {
  Container<int> list;
  EXPECT_EQ(list.Capacity(), 0);
  EXPECT_EQ(list.Append(100), 1);
  EXPECT_EQ(list.Capacity(), 10);
  for (int i = 2; i <= 10; ++i) list.Append(100 * i);
  EXPECT_EQ(list.Capacity(), 10);
  EXPECT_EQ(list.Append(1100), 11);
  EXPECT_EQ(list.Capacity(), 20);
  EXPECT_EQ(list.Count(), 11);
  EXPECT_EQ(list.ObjectAt(1), 100);
  EXPECT_EQ(list.ObjectAt(11), 1100);
}

// Valid indexes run from 1 to Count(). Index 0, Count()+1 and negative indexes all stop with the
// same fatal message, and so does index 1 on an empty container.
TEST(Container, IndexOutsideTheCountIsFatal) {
  Container<int> list;
  list.Append(1);
  list.Append(2);
  for (int index : {0, 3, -1}) {
    EXPECT_EQ(FatalMessage([&] { list.ObjectAt(index); }), "Container::ObjectAt : index out of range")
        << index;
  }
  Container<int> empty;
  EXPECT_EQ(FatalMessage([&] { empty.ObjectAt(1); }), "Container::ObjectAt : index out of range");
}

TEST(Container, SetCapacityKeepsEveryElement) {
  Container<TextString> list;
  for (const char* name : {"a", "b", "c", "d", "e"}) list.Append(name);
  // A request below the count is raised to the count, so asking for 2 with 5 stored gives capacity
  // 5 and no element is lost.
  list.SetCapacity(2);
  EXPECT_EQ(list.Capacity(), 5);
  EXPECT_STREQ(list.ObjectAt(5).Text(), "e");
  list.SetCapacity(40);
  EXPECT_EQ(list.Capacity(), 40);
  EXPECT_STREQ(list.ObjectAt(1).Text(), "a");
  // Zero is handled differently: it leaves both count and capacity at zero, and the next Append
  // starts again at index 1.
  list.SetCapacity(0);
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.Capacity(), 0);
  EXPECT_EQ(list.Append("z"), 1);
}

// A copy has its own elements, so writing through b's ObjectAt reference or appending to b leaves
// a unchanged.
TEST(Container, CopiesAreIndependent) {
  Container<int> a;
  a.Append(1);
  Container<int> b = a;
  b.ObjectAt(1) = 2;
  b.Append(3);
  EXPECT_EQ(a.ObjectAt(1), 1);
  EXPECT_EQ(a.Count(), 1);
  EXPECT_EQ(b.Count(), 2);
}

TEST(TextString, HasValueSemantics) {
  TextString empty;
  EXPECT_STREQ(empty.Text(), "");
  EXPECT_EQ(empty.Length(), 0);

  TextString a = "hello";
  TextString b = a;
  b.Append(" world");
  EXPECT_STREQ(a.Text(), "hello");
  EXPECT_STREQ(b.Text(), "hello world");
  EXPECT_EQ(b.Length(), 11);
  a = "x";
  EXPECT_STREQ(b.Text(), "hello world");
}

TEST(TextString, AssignsFromItselfAndFromItsOwnCharacters) {
  TextString s = "skeleton";
  const TextString& same = s;
  s = same;
  EXPECT_STREQ(s.Text(), "skeleton");
  // The source points into s's own buffer. Appending s.Text() to s is also self-referential, and
  // both must give the expected text.
  s = s.Text() + 4;  // its own tail
  EXPECT_STREQ(s.Text(), "eton");
  s.Append(s.Text());
  EXPECT_STREQ(s.Text(), "etoneton");
}

using FileReplacement = CompilerTest;

// Each call takes a name of its own, in the pattern's shape, with the
// permissions asked for; a failure leaves no file and says why in errno.
TEST_F(FileReplacement, UniqueFilesTakeFreshNamesAndTheGivenMode) {
  // Both names start from the same pattern. Each call fills in the XXXXXX tail in place, so
  // afterwards the two strings differ but keep the pattern's length and prefix.
  std::string first = Dir() + "/hero.mds.pXXXXXX", second = first;
  FILE* a = CreateUniqueFile(first, 0640);
  FILE* b = CreateUniqueFile(second, 0604);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(first, second);
  for (const std::string& name : {first, second}) {
    EXPECT_EQ(name.size(), (Dir() + "/hero.mds.p123456").size());
    EXPECT_EQ(name.rfind(Dir() + "/hero.mds.p", 0), 0u);
  }
  std::fputs("bytes", a);
  int error = -1;
  EXPECT_TRUE(CloseFile(a, true, error));
  EXPECT_TRUE(CloseFile(b, false, error));
  struct stat status;
  ASSERT_EQ(stat(first.c_str(), &status), 0);
  // Masking with 07777 keeps only the permission and special bits, so the requested mode is
  // compared exactly.
  EXPECT_EQ(status.st_mode & 07777, 0640u);
  EXPECT_EQ(status.st_size, 5);
  ASSERT_EQ(stat(second.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0604u);

  std::string missing = Dir() + "/no/such/folder/hero.mds.pXXXXXX";
  errno = 0;
  // When the folder is missing, the call returns nullptr, sets errno to ENOENT and leaves the
  // pattern string untouched.
  EXPECT_EQ(CreateUniqueFile(missing, 0644), nullptr);
  EXPECT_EQ(errno, ENOENT);
  EXPECT_EQ(missing, Dir() + "/no/such/folder/hero.mds.pXXXXXX");
  // Only the two files made above are present, so the failed call left nothing in the directory.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Dir()), std::filesystem::directory_iterator()), 2);
}

// A write that failed before the close is reported by it, with its errno.
TEST_F(FileReplacement, CloseReportsAnEarlierFailedWrite) {
  FILE* full = std::fopen("/dev/full", "w");
  if (full == nullptr) GTEST_SKIP() << "no /dev/full";
  // With buffering off, fputs writes to the device at once. Writes to /dev/full fail with ENOSPC,
  // so the error is already recorded when CloseFile runs.
  std::setvbuf(full, nullptr, _IONBF, 0);
  std::fputs("bytes", full);
  int error = 0;
  EXPECT_FALSE(CloseFile(full, false, error));
  EXPECT_EQ(error, ENOSPC);
}

}  // namespace
