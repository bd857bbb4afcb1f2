// The corvask-inspect command as a user runs it: usage on --help, errors on
// standard error with status 1, the frame summary, and damaged or truncated
// files refused with a message and nothing written.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/example_models.h"
#include "tests/test_support.h"

using namespace corvask;

namespace {

struct InspectRun {
  int status = -1;
  std::string out, err;
};

class InspectCommand : public CompilerTest {
 protected:
  InspectRun Run(const std::vector<std::string>& args) {
    // Every argument is wrapped in single quotes so the shell passes paths and options through
    // unchanged, and both output streams go to files in the scratch directory so that Run can read
    // them back after the process ends.
    std::string command = std::string("'") + CORVASK_INSPECT + "'";
    for (const std::string& arg : args) command += " '" + arg + "'";
    command += " >'" + Dir() + "/stdout.txt' 2>'" + Dir() + "/stderr.txt'";
    InspectRun run;
    int raw = std::system(command.c_str());
    // A process that did not exit normally, for example one killed by a signal, is reported as
    // status -1, which matches none of the tests' expected statuses.
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.out = ReadWholeFile(Dir() + "/stdout.txt");
    run.err = ReadWholeFile(Dir() + "/stderr.txt");
    // The capture files are deleted again so that Files() never sees them and listings taken
    // before and after a run stay comparable.
    std::filesystem::remove(Dir() + "/stdout.txt");
    std::filesystem::remove(Dir() + "/stderr.txt");
    return run;
  }
  // Names of the files in the scratch directory.
  std::vector<std::string> Files() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(Dir())) names.push_back(entry.path().filename());
    // The directory iterator gives no fixed order, so the names are sorted to let two listings be
    // compared with ==.
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(InspectCommand, HelpPrintsTheUsageAndBadArgumentsGoToStandardError) {
  InspectRun help = Run({"--help"});
  EXPECT_EQ(help.status, 0);
  // rfind with position 0 only matches at the start, so this checks that the help text begins with
  // the usage line.
  EXPECT_EQ(help.out.rfind("usage: corvask-inspect FILE", 0), 0u) << help.out;
  EXPECT_NE(help.out.find("--sheet"), std::string::npos);
  EXPECT_EQ(help.err, "");

  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  // Each case pairs bad arguments with the message stderr must start with, after the
  // "corvask-inspect: " prefix. Every case must exit with status 1, print nothing on stdout and
  // also print the usage.
  for (const Case& c : std::vector<Case>{{{}, "no file given"},
                                         {{"a.mds", "--bogus"}, "unknown option --bogus"},
                                         {{"a.mds", "b.mds"}, "more than one file given"},
                                         {{"a.mds", "--sheet"}, "picture options need --png OUT.png"},
                                         {{"a.mds", "--png", "x.png", "--sheet", "--lod"}, "--sheet and --lod cannot be combined"},
                                         {{"a.mds", "--png", "x.png", "--frame", "-1"}, "--frame needs a frame number"},
                                         {{"a.mds", "--gltf", "x.glb", "--fps", "0"}, "--fps needs a positive rate"},
                                         {{"a.mds", "--png"}, "--png needs an output file"}}) {
    InspectRun run = Run(c.args);
    EXPECT_EQ(run.status, 1) << c.message;
    EXPECT_EQ(run.out, "") << c.message;
    EXPECT_EQ(run.err.rfind(std::string("corvask-inspect: ") + c.message, 0), 0u) << run.err;
    EXPECT_NE(run.err.find("usage:"), std::string::npos);
  }
}

TEST_F(InspectCommand, FramesAreSummarisedUnlessEveryFrameIsAskedFor) {
  std::string mds = CompileExampleModel(Dir(), "hero", {}, {});
  InspectRun summary = Run({mds});
  ASSERT_EQ(summary.status, 0) << summary.err;
  EXPECT_EQ(summary.err, "");
  EXPECT_NE(summary.out.find("frames (first, last, largest bounds; --frames lists all 30):\n"), std::string::npos);
  EXPECT_NE(summary.out.find("  frame   0: "), std::string::npos);
  EXPECT_NE(summary.out.find("  frame  29: "), std::string::npos);
  // The walk moves forward, so the bounds grow to the largest radius late.
  EXPECT_NE(summary.out.find("radius 87.127  largest\n"), std::string::npos) << summary.out;
  size_t frameLines = 0;
  // Each match advances `at` by one so the next search starts past it, which counts every "  frame
  // " line once. Without --frames the summary must hold exactly three of them.
  for (size_t at = 0; (at = summary.out.find("  frame ", at)) != std::string::npos; ++at) ++frameLines;
  EXPECT_EQ(frameLines, 3u);

  InspectRun every = Run({mds, "--frames"});
  ASSERT_EQ(every.status, 0);
  frameLines = 0;
  for (size_t at = 0; (at = every.out.find("  frame ", at)) != std::string::npos; ++at) ++frameLines;
  EXPECT_EQ(frameLines, 30u);
  EXPECT_NE(every.out.find("frames:\n"), std::string::npos);
}

TEST_F(InspectCommand, PicturesAndGltfAreWrittenForEachKindOfFile) {
  std::string mds = CompileExampleModel(Dir(), "hero", {}, {});
  std::string md4 = CompileExampleModel(Dir(), "hero", {}, {"-md4"});
  std::string skb = CompileExampleModel(Dir(), "hero", {}, {"-baseframe"});
  for (const std::string& model : {mds, md4, skb}) {
    std::string png = model + ".png", glb = model + ".glb";
    // The same options are used for every kind of file. The command reports the picture as "PATH:
    // 400 x HEIGHT", and the written files are checked by their leading signature bytes.
    InspectRun run = Run({model, "--png", png, "--gltf", glb, "--bones", "--tags", "--width", "400"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find(png + ": 400 x "), std::string::npos) << run.out;
    // A PNG file's second to fourth bytes spell "PNG", and a binary glTF file starts with "glTF".
    EXPECT_EQ(ReadWholeFile(png).substr(1, 3), "PNG");
    EXPECT_EQ(ReadWholeFile(glb).substr(0, 4), "glTF");
  }
  // A base frame stores no pose; --pose lends it the frames of the MDS file.
  InspectRun posed = Run({skb, "--png", Dir() + "/posed.png", "--frame", "12", "--pose", mds});
  EXPECT_EQ(posed.status, 0) << posed.err;
  // The MD4 file compiled here carries no collapse map, so asking it for levels of detail must
  // fail.
  InspectRun lod = Run({md4, "--png", Dir() + "/lod.png", "--lod"});
  EXPECT_EQ(lod.status, 1);
  EXPECT_NE(lod.err.find("no collapse map"), std::string::npos) << lod.err;
  // Frames are numbered from 0, so frame 30 of a 30-frame file is one past the end.
  InspectRun range = Run({mds, "--png", Dir() + "/far.png", "--frame", "30"});
  EXPECT_EQ(range.status, 1);
  EXPECT_NE(range.err.find("frame 30 out of range (the file has 30 frames)"), std::string::npos) << range.err;
  // Failed requests must not leave a partial picture behind.
  EXPECT_FALSE(std::filesystem::exists(Dir() + "/lod.png"));
  EXPECT_FALSE(std::filesystem::exists(Dir() + "/far.png"));
}

TEST_F(InspectCommand, DamagedFilesAreRefusedAndNothingIsWritten) {
  std::string mds = CompileExampleModel(Dir(), "hero", {}, {});
  std::string md4 = CompileExampleModel(Dir(), "hero", {}, {"-md4"});
  std::string skb = CompileExampleModel(Dir(), "hero", {}, {"-baseframe"});
  std::vector<std::string> before;
  struct Damage {
    std::string name;
    std::string bytes;
  };
  std::vector<Damage> damaged;
  for (const std::string& path : {mds, md4, skb}) {
    std::string bytes = ReadWholeFile(path);
    // The last three characters of the path name each family of damaged copies.
    std::string kind = path.substr(path.size() - 3);
    // Cuts run from an empty file through a few header-sized lengths to half the file and to all
    // but its final byte.
    for (size_t length : {size_t{0}, size_t{3}, size_t{50}, size_t{100}, bytes.size() / 2, bytes.size() - 1}) {
      damaged.push_back({kind + "_cut" + std::to_string(length), bytes.substr(0, length)});
    }
    // A huge frame count (MD4 and MDS) or surface count (base frame) in the header.
    std::string huge = bytes;
    size_t countAt = kind == "mds" ? 80 : kind == "md4" ? 72 : 72;
    // The file's values are little-endian, so index countAt + 3 is the top byte of that 32-bit
    // field. Setting it to 0x7f makes the count enormous while keeping it positive.
    huge[countAt + 3] = 0x7f;
    damaged.push_back({kind + "_huge_count", huge});
    std::string flipped = bytes;
    // XOR with 0x5a changes one byte a third of the way into the file.
    flipped[bytes.size() / 3] ^= 0x5a;
    damaged.push_back({kind + "_flipped", flipped});
  }
  damaged.push_back({"text", "MDSV this is not a model\n"});
  // A bare 96-byte MD4 header that claims 38 million frames.
  std::string header = std::string("NXP4") + std::string("\1\0\0\0", 4) + std::string(64, '\0');
  for (int32_t field : {38000000, 0, 96, 0, 96 + 38000000 * 56, 96}) {
    // Each field is appended in the machine's own byte order.
    header.append(reinterpret_cast<const char*>(&field), 4);
  }
  damaged.push_back({"md4_header_of_38_million_frames", header});
  for (const Damage& d : damaged) {
    std::string path = Dir() + "/" + d.name + ".bin";
    std::ofstream(path, std::ios::binary) << d.bytes;
  }
  // The listing is taken after the damaged inputs are written, so only files created by the runs
  // would make it differ.
  before = Files();
  for (const Damage& d : damaged) {
    std::string path = Dir() + "/" + d.name + ".bin";
    InspectRun run = Run({path, "--png", Dir() + "/out.png", "--gltf", Dir() + "/out.glb"});
    // A flipped byte may land in a value no check covers (a texture
    // coordinate); every other case must be refused.
    if (run.status == 0 && d.name.find("flipped") != std::string::npos) {
      // The accepted outputs are deleted so the directory listing still matches `before` for the
      // cases that follow.
      std::filesystem::remove(Dir() + "/out.png");
      std::filesystem::remove(Dir() + "/out.glb");
      continue;
    }
    EXPECT_EQ(run.status, 1) << d.name;
    EXPECT_EQ(run.out, "") << d.name;
    // The error must begin with the program name followed by the offending path.
    EXPECT_EQ(run.err.rfind("corvask-inspect: " + path + ": ", 0), 0u) << d.name << ": " << run.err;
    EXPECT_EQ(Files(), before) << d.name;
  }
  // A path that does not exist is refused with its own message.
  InspectRun missing = Run({Dir() + "/missing.mds"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("cannot read the file"), std::string::npos);
}

}  // namespace
