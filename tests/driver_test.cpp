// The command line, its messages and the up-to-date decision, run in
// process through the same entry point as the program.

#include <gtest/gtest.h>
#include <utime.h>

#include <cstdint>
#include <string>
#include <vector>

#include "compiler/console.h"
#include "tests/test_support.h"

using namespace corvask;

namespace {

// The whole usage text. The tests expect it after the error banner when no model is named, or when
// a value option lacks its value.
const char kUsage[] =
    "corvask animname [-uv filename] [-force] [-scale num] [-dest name]\n"
    "                 [-ignore filename] [-origin originname] [-reverse]\n"
    "                 [-verbose] [-nolod] [-noclampz] [-zeroz] [-noorigin]\n"
    "                 [-clearz] [-clearxy] [-baseframe] [-maxbones num]\n"
    "                 [-weightthreshold num] [-md4] [-mds] [-bones filename]\n"
    "                 [-offset x y z] [-clearx] [-cleary] [-loop]\n"
    "                 [-zerox] [-zeroy] [-uvb filename] [-destdir dirname]\n"
    "                 [-ignoreflags] [-fps num]\n";

// Sets both the access and modification times to the given seconds, so the up-to-date tests decide
// which file counts as newer.
void SetTime(const std::string& path, int64_t seconds) {
  struct utimbuf times;
  times.actime = seconds;
  times.modtime = seconds;
  ASSERT_EQ(utime(path.c_str(), &times), 0) << path;
}

class Driver : public CompilerTest {};

TEST_F(Driver, NoArgumentsPrintsTheUsage) {
  CompilerRun r = RunCorvask({});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.output, std::string("\n************ ERROR ************\n") + kUsage + "\n");
}

// The model name gets .skl appended before the existence check, and the message shows it with its
// directory as given.
TEST_F(Driver, MissingSourceIsFatal) {
  CompilerRun r = RunCorvask({Dir() + "/nothing"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.output, "\n************ ERROR ************\nFile '" + Dir() + "/nothing.skl' not found\n");
}

// A run's -verbose ends with the run, however it ends.
TEST_F(Driver, VerboseEndsWithTheRun) {
  // The failed run turned verbose output on. A Verbose call afterwards prints nothing, so the
  // setting does not outlive a run that ends in an error.
  EXPECT_EQ(RunCorvask({Dir() + "/nothing", "-verbose"}).status, 1);
  EXPECT_EQ(CaptureOutput([] { Verbose("after"); }), "");
}

TEST_F(Driver, OptionsIgnoreCaseButMustBeWhole) {
  // Output that starts with the verbose message shows that -VERBOSE matched. -verb is not matched
  // as a prefix, so no verbose line appears.
  CompilerRun upper = RunCorvask({Dir() + "/x", "-VERBOSE"});
  EXPECT_EQ(upper.output.rfind(" Verbose mode enabled.\n", 0), 0u);
  CompilerRun partial = RunCorvask({Dir() + "/x", "-verb"});
  EXPECT_EQ(partial.output.find("Verbose"), std::string::npos);
}

// Offset (1, 2, 3) is stored as (-y, x, z) = (-2, 1, 3). With only two values, the error carries
// -offset's own usage line, not the full usage text.
TEST_F(Driver, OffsetIsStoredTurnedAndNeedsThreeValues) {
  CompilerRun r = RunCorvask({Dir() + "/x", "-offset", "1", "2", "3", "-verbose"});
  EXPECT_NE(r.output.find(" offset set to (-2.000000 1.000000 3.000000).\n"), std::string::npos);
  r = RunCorvask({Dir() + "/x", "-offset", "1", "2"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.output,
            "\n************ ERROR ************\nNot enough arguments for -offset.  Usage: -offset x y z\n\n");
}

// With -verbose every option here prints, and the lines follow a fixed order of their own rather
// than the command line. -verbose, which stands last, prints first, and -mds prints alongside
// -md4. The destination directory gains a trailing backslash, and all of this precedes the missing
// source error.
TEST_F(Driver, MessagesComeInTheTableOrder) {
  std::vector<std::string> args = {Dir() + "/x",  "-fps",      "15",        "-weightthreshold", "0.5",
                                   "-maxbones",   "3",         "-ignoreflags", "-mds",          "-md4",
                                   "-baseframe",  "-force",    "-noorigin", "-clearxy",        "-clearx",
                                   "-cleary",     "-clearz",   "-loop",     "-noclampz",       "-zeroz",
                                   "-zerox",      "-zeroy",    "-nolod",    "-reverse",        "-scale",
                                   "2",           "-origin",   "root",      "-destdir",        "out",
                                   "-verbose"};
  CompilerRun r = RunCorvask(args);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.output,
            " Verbose mode enabled.\n"
            " Animation will be reversed.\n"
            " No LOD map created.\n"
            " Delta Y movement will be zeroed.\n"
            " Delta X movement will be zeroed.\n"
            " Delta Z movement will be zeroed.\n"
            " Delta Z movement will not be clamped.\n"
            " Looping enabled.  Last frame of animation will not be exported.\n"
            " Delta Z movement will be cleared after vertices are moved.\n"
            " Delta Y movement will be cleared after vertices are moved.\n"
            " Delta X movement will be cleared after vertices are moved.\n"
            " Delta XY movement will be cleared after vertices are moved.\n"
            " Origin is being ignored.\n"
            " forced no timecheck performed.\n"
            " Baseframe export.\n"
            " MD4 export.\n"
            " MDS export.\n"
            " Ignoring flags when removing bones.\n"
            " maxbones set at 3.\n"
            " weightthreshold set at 0.500000.\n"
            " frames per second set at 15.000000.\n"
            " scale set at 2.000000.\n"
            " origin set to root.\n"
            "Destination directory changed to out\\.\n"
            "\n************ ERROR ************\nFile '" +
                Dir() + "/x.skl' not found\n");
}

// Without -verbose only the -force line appears; -reverse and -maxbones stay silent.
TEST_F(Driver, QuietOptionsPrintOnlyTheirAlwaysMessages) {
  CompilerRun r = RunCorvask({Dir() + "/x", "-reverse", "-force", "-maxbones", "3"});
  EXPECT_EQ(r.output, " forced no timecheck performed.\n\n************ ERROR ************\nFile '" + Dir() +
                          "/x.skl' not found\n");
}

// Arguments that look like options but are none are named, one line each in
// command-line order, after the option messages; values of options (the
// three of -offset too) are left alone, and nothing else changes.
TEST_F(Driver, UnknownOptionsAreWarnedAbout) {
  // Values are consumed before the unknown-option check. -offset takes -3 -0 -1, stored turned as
  // (-(-0), -3, -1) = (0, -3, -1); -scale takes -2, and -dest takes -out. -Verbose and -FORCE
  // match without case. -baseframes is not a whole match, and the lone - and the later -3 belong
  // to no option, so four warnings follow in command-line order.
  CompilerRun r = RunCorvask({Dir() + "/x", "-baseframes", "-offset", "-3", "-0", "-1", "-Verbose", "-scale", "-2",
                              "-dest", "-out", "-zz", "-", "-3", "-FORCE", "plain"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.output,
            " Verbose mode enabled.\n"
            " forced no timecheck performed.\n"
            " scale set at -2.000000.\n"
            " offset set to (0.000000 -3.000000 -1.000000).\n"
            " >> Warning: unknown option -baseframes ignored\n"
            " >> Warning: unknown option -zz ignored\n"
            " >> Warning: unknown option - ignored\n"
            " >> Warning: unknown option -3 ignored\n"
            "\n************ ERROR ************\nFile '" +
                Dir() + "/x.skl' not found\n");

  // Known options alone give no warning, and neither does the model name.
  r = RunCorvask({"-x", "-md4", "-MDS", "-uvb", "-weird-name"});
  EXPECT_EQ(r.output.find("Warning"), std::string::npos) << r.output;
}

// -scale as the last argument is a usage error with the full usage text, whereas -origin in that
// place is simply left without a name.
TEST_F(Driver, AValueOptionWithoutItsValueIsAUsageError) {
  CompilerRun r = RunCorvask({Dir() + "/x", "-scale"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.output,
            std::string("\n************ ERROR ************\nOption -scale needs a value.  Usage:\n") + kUsage + "\n");
}

// The up-to-date decision. The source is not a readable skeleton, so a run
// that rebuilds fails while loading it and a skipped run succeeds.
class UpToDate : public CompilerTest {
 protected:
  // The source is stamped 1000000, and each test stamps its destination and inputs around that
  // time.
  void SetUp() override {
    CompilerTest::SetUp();
    model = Dir() + "/hero";
    source = WriteFile("hero.skl", "not a skeleton");
    SetTime(source, 1000000);
  }
  // Writes the destination with the given bytes and stamps it, so its content and its age can be
  // set separately.
  std::string Destination(const std::string& extension, const std::string& bytes, int64_t time) {
    std::string path = WriteFile("hero" + extension, bytes);
    SetTime(path, time);
    return path;
  }
  // Four magic bytes followed by the version's four bytes in host byte order, making the start of
  // the file that the up-to-date check reads.
  static std::string Header(const char* magic, int32_t version) {
    return std::string(magic, 4) + std::string(reinterpret_cast<const char*>(&version), 4);
  }

  std::string model;
  std::string source;
};

// A newer destination with a matching header is kept and the run returns 0. The skip message
// appears only with -verbose.
TEST_F(UpToDate, ANewerBaseFrameIsKept) {
  Destination(".skb", Header("SKL ", 3) + "rest", 2000000);
  CompilerRun r = RunCorvask({model, "-baseframe", "-verbose"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.output, " Verbose mode enabled.\n Baseframe export.\n destination is newer than source, skipping.\n");
  r = RunCorvask({model, "-baseframe"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.output, "");
}

// Equal times count as up to date, so only an older destination leads to a rebuild.
TEST_F(UpToDate, EqualTimesAreUpToDate) {
  Destination(".skb", Header("SKL ", 3), 1000000);
  EXPECT_EQ(RunCorvask({model, "-baseframe"}).status, 0);
}

// Files named by -uv, -uvb and -bones are compared with the destination's time, not the source's.
// parts at 1500000 is newer than the source at 1000000 but older than the destination at 2000000,
// so the last run skips.
TEST_F(UpToDate, RebuildReasons) {
  Destination(".skb", Header("SKL ", 3), 999999);
  EXPECT_EQ(RunCorvask({model, "-baseframe"}).status, 1) << "older than the source";

  Destination(".skb", Header("SKL ", 3), 2000000);
  EXPECT_EQ(RunCorvask({model, "-baseframe", "-force"}).status, 1) << "forced";

  std::string parts = WriteFile("parts.skl", "x");
  SetTime(parts, 3000000);
  EXPECT_EQ(RunCorvask({model, "-baseframe", "-uv", Dir() + "/parts"}).status, 1) << "newer surface file";
  EXPECT_EQ(RunCorvask({model, "-baseframe", "-uvb", Dir() + "/parts"}).status, 1) << "newer bones file";
  SetTime(parts, 1500000);
  EXPECT_EQ(RunCorvask({model, "-baseframe", "-bones", Dir() + "/parts"}).status, 0) << "older bones file";
}

// Even with a newer destination an MDS build is regrabbed. The output begins with both mismatch
// lines, printed without -verbose, and the rebuild then fails on the source.
TEST_F(UpToDate, AnMdsDestinationIsAlwaysRegrabbed) {
  Destination(".mds", Header("MDSV", 4), 2000000);
  CompilerRun r = RunCorvask({model});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.output.rfind(" file identitifier differs, regrabbing.\n version numbers differ, regrabbing.\n", 0), 0u);
}

// A destination shorter than its eight-byte header is a fatal read error, not a reason to rebuild.
TEST_F(UpToDate, AShortDestinationIsFatal) {
  Destination(".skb", "SKL ", 2000000);
  CompilerRun r = RunCorvask({model, "-baseframe"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.output, "\n************ ERROR ************\nFile read failure\n");
}

}  // namespace
