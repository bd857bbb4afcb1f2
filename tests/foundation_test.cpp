// Container and TextString.
#include <gtest/gtest.h>

#include <cstring>

#include "common/container.h"
#include "common/text_string.h"
#include "tests/test_support.h"

using namespace common;

namespace {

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
  list.SetCapacity(2);
  EXPECT_EQ(list.Capacity(), 5);
  EXPECT_STREQ(list.ObjectAt(5).Text(), "e");
  list.SetCapacity(40);
  EXPECT_EQ(list.Capacity(), 40);
  EXPECT_STREQ(list.ObjectAt(1).Text(), "a");
  list.SetCapacity(0);
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.Capacity(), 0);
  EXPECT_EQ(list.Append("z"), 1);
}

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
  s = s.Text() + 4;  // its own tail
  EXPECT_STREQ(s.Text(), "eton");
  s.Append(s.Text());
  EXPECT_STREQ(s.Text(), "etoneton");
}

}  // namespace
