// Inner pieces of the plug-in: the growable array's index errors through
// ExportError, target path pieces and the quoting of the compiler's
// command line.
#include <gtest/gtest.h>

#include <string>

#include "common/container.h"
#include "exporter/export_error.h"
#include "exporter/path_names.h"

std::string QuoteArgument(const std::string& text);

namespace {

std::string FailureText(void (*fn)()) {
  try {
    fn();
  } catch (const ExportFailure& failure) {
    return failure.text;
  }
  return "(no failure)";
}

TEST(PluginContainer, IndexOutOfRangeRaisesExportError) {
  const std::string expected = "Container::ObjectAt : index out of range\nGetLastError() = 0";
  EXPECT_EQ(FailureText([] {
              Container<int> list;
              list.Append(1);
              list.ObjectAt(0);
            }),
            expected);
  EXPECT_EQ(FailureText([] {
              Container<int> list;
              list.Append(1);
              list.ObjectAt(2);
            }),
            expected);
}

TEST(PathNames, TargetPieces) {
  struct Case {
    const char* target;
    const char* bare;
    const char* directory;
    const char* stem;
    const char* settings;
  } cases[] = {
      {"C:\\models\\body.skl", "body.skl", "C:\\models\\", "body", "C:/models/body.skd"},
      {"/tmp/out/hero.skl", "hero.skl", "/tmp/out/", "hero", "/tmp/out/hero.skd"},
      {"hero.SKL", "hero.SKL", "", "hero", "hero.skd"},
      {"/a.b/noext", "noext", "/a.b/", "noext", "/a.b/noext.skd"},
      {"/x/two.dots.skl", "two.dots.skl", "/x/", "two.dots", "/x/two.dots.skd"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BareName(c.target), c.bare) << c.target;
    EXPECT_EQ(DirectoryPart(c.target), c.directory) << c.target;
    EXPECT_EQ(NameWithoutExtension(c.target), c.stem) << c.target;
    EXPECT_EQ(SettingsFilePath(c.target), c.settings) << c.target;
  }
}

TEST(CompilerCommandLine, QuotingKeepsOneArgument) {
  EXPECT_EQ(QuoteArgument("body"), "\"body\"");
  EXPECT_EQ(QuoteArgument("my model"), "\"my model\"");
  EXPECT_EQ(QuoteArgument("a\"b"), "\"a\\\"b\"");
  EXPECT_EQ(QuoteArgument("C:\\host\\"), "\"C:\\host\\\\\"");
  EXPECT_EQ(QuoteArgument("a\\\"b"), "\"a\\\\\\\"b\"");
}

}  // namespace
