// Inputs that once crashed the compiler or a sanitizer, each built again in
// process. The skeleton and settings files live in tests/data/fuzz_findings;
// every case names the options it ran with and what the build must answer:
// a model file read back whole, or the fatal message with status 1.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/test_support.h"
#include "formats/model_files.h"

using namespace corvask;

namespace {

namespace fs = std::filesystem;

class FuzzFindings : public CompilerTest {
 protected:
  void SetUp() override {
    CompilerTest::SetUp();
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

// Copies <name>.skl and <name>.skd into the working directory.
void CopyFinding(const std::string& name) {
  std::string data = std::string(CORVASK_TEST_DATA) + "/fuzz_findings/";
  for (const char* extension : {".skl", ".skd"}) {
    fs::copy_file(data + name + extension, name + extension, fs::copy_options::overwrite_existing);
  }
}

// Reads the file the build wrote in the mode the options chose; "" when it
// reads back whole.
std::string ReadBack(const std::string& name, const std::vector<std::string>& options) {
  for (const std::string& option : options) {
    if (option == "-md4") {
      Md4File file;
      return ReadMd4File(name + ".md4", file);
    }
    if (option == "-baseframe") {
      BaseFrameFile file;
      return ReadBaseFrameFile(name + ".skb", file);
    }
  }
  MdsFile file;
  return ReadMdsFile(name + ".mds", file);
}

struct Finding {
  const char* name;  // file pair under tests/data/fuzz_findings
  std::vector<std::string> options;
  const char* message;  // the fatal message, or nullptr when the model builds
};

const Finding kFindings[] = {
    // Bone pruning kept no bone (no surface, no tag), and the vertices outside
    // every surface still pointed at bone 0 when the normals were computed.
    {"no_faces", {}, nullptr},
    {"no_faces", {"-md4"}, nullptr},
    {"no_faces", {"-baseframe"}, nullptr},
};

TEST_F(FuzzFindings, EachBuildsOrStopsWithItsMessage) {
  for (const Finding& finding : kFindings) {
    std::string trace = finding.name;
    for (const std::string& option : finding.options) trace += " " + option;
    SCOPED_TRACE(trace);
    CopyFinding(finding.name);
    std::vector<std::string> args = {finding.name, "-force"};
    args.insert(args.end(), finding.options.begin(), finding.options.end());
    CompilerRun r = RunCorvask(args);
    if (finding.message == nullptr) {
      EXPECT_EQ(r.status, 0) << r.output;
      EXPECT_EQ(ReadBack(finding.name, finding.options), "");
    } else {
      std::string tail = std::string("\n************ ERROR ************\n") + finding.message + "\n";
      EXPECT_EQ(r.status, 1);
      ASSERT_GE(r.output.size(), tail.size()) << r.output;
      EXPECT_EQ(r.output.substr(r.output.size() - tail.size()), tail);
    }
  }
}

}  // namespace
