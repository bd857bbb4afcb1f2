// Inner pieces of the plug-in: the growable array's index errors through
// ExportError, target path pieces, the quoting of the compiler's command
// line, and numbers as text.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "common/container.h"
#include "exporter/compiler_launch.h"
#include "exporter/export_error.h"
#include "exporter/number_text.h"
#include "exporter/path_names.h"

using namespace common;
using namespace tavlin;

namespace {

// Captureless lambdas convert to this function pointer. Any exception type other than
// ExportFailure propagates and fails the test, and a call that returns normally gives "(no
// failure)".
std::string FailureText(void (*fn)()) {
  try {
    fn();
  } catch (const ExportFailure& failure) {
    return failure.text;
  }
  return "(no failure)";
}

// With one element appended, both index 0 and index 2 are expected to fail with the same text.
// That text ends with the GetLastError line the failure carries.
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

// The cases show that both backslash and slash end the directory part, and that the directory
// keeps its trailing separator. Only the last extension is dropped ("two.dots"), and a dot in a
// directory name is not an extension. The settings path always ends in lowercase ".skd" and is
// written with forward slashes, even for a target given with backslashes.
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

// Each argument is wrapped in double quotes and an embedded quote gets a backslash. Backslashes
// are doubled only before a quote or at the end, so "C:\host\" keeps its inner backslash single
// but ends in two, leaving the closing quote unescaped. For a\"b, the one backslash becomes two
// and the quote gets its own, giving three.
TEST(CompilerCommandLine, QuotingKeepsOneArgument) {
  EXPECT_EQ(QuoteArgument("body"), "\"body\"");
  EXPECT_EQ(QuoteArgument("my model"), "\"my model\"");
  EXPECT_EQ(QuoteArgument("a\"b"), "\"a\\\"b\"");
  EXPECT_EQ(QuoteArgument("C:\\host\\"), "\"C:\\host\\\\\"");
  EXPECT_EQ(QuoteArgument("a\\\"b"), "\"a\\\\\\\"b\"");
}

// The plug-in's formats, against the values printf gives in the C locale.
TEST(NumberText, FormatsAsPrintfInTheCLocale) {
  EXPECT_EQ(FormatText("NORMAL %f %f %f", {0.0f, -0.5f, 1.0f / 3.0f}), "NORMAL 0.000000 -0.500000 0.333333");
  EXPECT_EQ(FormatText("%f", {-0.0000004f}), "-0.000000");
  // The largest float is printed with every integer digit, not in exponent form.
  EXPECT_EQ(FormatText("%f", {3.4028234663852886e38}), "340282346638528859811704183484516925440.000000");
  EXPECT_EQ(FormatText("%f %f", {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()}),
            "inf -inf");
  EXPECT_EQ(FormatText("Version %.2f.", {1.1}), "Version 1.10.");
  // 0.55000001192 lies just above .55, so it rounds up to 0.6. The exact halves 29.5 and 30.5 both
  // give 30, because ties go to the even digit.
  EXPECT_EQ(FormatText("%3.2f|%2.1f|%2.1f|%.0f|%.0f", {0.40666666666666668, 0.55000001192092896, -1.0, 29.5, 30.5}),
            "0.41|0.6|-1.0|30|30");
  // 2.25 is exact in binary, so %5.1f ties to even and gives 2.2, padded to width 5.
  EXPECT_EQ(FormatText("%5.1f|%4d|%s %i %%", {2.25, 7, "Spine", -3}), "  2.2|   7|Spine -3 %");
  // %g drops trailing zeros and writes the exponent with at least two digits.
  EXPECT_EQ(FormatText("rate %g, %g, %g", {0.0, 0.5, 1e-7}), "rate 0, 0.5, 1e-07");
}

TEST(NumberText, ReadsFieldsAsTheCLibraryDoesWithDefinedLimits) {
  struct IntCase {
    const char* text;
    int value;
  } ints[] = {
      {"12", 12},           {"  -7x", -7},        {"+5", 5},
      {"+-5", 0},           {"-+5", 0},           {"abc", 0},
      {"", 0},              {"1.9", 1},           {"2147483647", 2147483647},
      {"2147483648", std::numeric_limits<int>::max()}, {"-2147483648", std::numeric_limits<int>::min()},
      {"99999999999999999999", std::numeric_limits<int>::max()},
      {"-99999999999", std::numeric_limits<int>::min()},
  };
  // Reading skips leading blanks, takes one sign and stops at the first non-digit; text without
  // digits reads 0. Values beyond int clamp to the nearest limit, as in "2147483648" giving the
  // maximum.
  for (const IntCase& c : ints) EXPECT_EQ(ReadIntText(c.text), c.value) << c.text;

  const double inf = std::numeric_limits<double>::infinity();
  struct RealCase {
    const char* text;
    double value;
  } reals[] = {
      {"0.8", 0.8},      {" \t-2.5e1x", -25.0}, {"+.5", 0.5},   {"1,5", 1.0},    {"5.", 5.0},
      {"1e", 1.0},       {"abc", 0.0},          {"", 0.0},      {"+-1", 0.0},    {"0x10", 16.0},
      {"0x", 0.0},       {"-0x1p-2", -0.25},    {"INF", inf},   {"-infinity", -inf},
      {"1e999", inf},    {"-1e999", -inf},      {"1e-999", 0.0}, {"-0.000e99999", 0.0},
      {"123456789012345678901234567890e-10", 12345678901234567890.0},
  };
  // The decimal point is the C locale's dot, so "1,5" reads 1. An incomplete exponent ("1e") is
  // ignored, and hex forms are accepted. Overflow gives an infinity of matching sign, and
  // underflow gives zero.
  for (const RealCase& c : reals) EXPECT_EQ(ReadRealText(c.text), c.value) << c.text;
  EXPECT_TRUE(std::isnan(ReadRealText("nan")));
  // Underflow keeps the sign, so "-1e-999" reads as negative zero.
  EXPECT_TRUE(std::signbit(ReadRealText("-1e-999")));

  EXPECT_EQ(ToFloat(0.1), 0.1f);
  // Doubles beyond the float range become infinity of the same sign rather than wrapping.
  EXPECT_EQ(ToFloat(3.5e38), std::numeric_limits<float>::infinity());
  EXPECT_EQ(ToFloat(-1e300), -std::numeric_limits<float>::infinity());
  EXPECT_EQ(ToFloat(3.4028235e38), std::numeric_limits<float>::max());  // rounds down to the largest float
  EXPECT_TRUE(std::isnan(ToFloat(std::nan(""))));
}

}  // namespace
