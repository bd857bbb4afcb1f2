// Whole builds of a model with a bone that is its own parent: the build
// stops naming the bone when something keeps it, and drops the bone like any
// other unused one when nothing does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/model_files.h"
#include "tests/test_support.h"

using namespace corvask;

namespace {

// Bone 0 is the root; bone 1 is its own parent, bone 2 hangs below it, and
// bone 3 (named by the test) is a child of the root. The triangle's vertices
// lean on the bone the test names.
std::string Model(int usedBone, const std::string& boneThree) {
  std::string text =
      "SKELETON\nVERSION 1\nNUMMATERIALS 1\nMATERIAL 0 skin\nNUMBONES 4\n"
      "BONE 0 -1 root\nBONE 1 1 loose\nBONE 2 1 hanging\nBONE 3 0 " + boneThree + "\nNUMVERTS 3\n";
  for (int v = 0; v < 3; ++v) {
    text += "VERT " + std::to_string(v) + "\nNORMAL 0 0 1\nBONES 1\nBONE " + std::to_string(usedBone) + " 1 " +
            std::to_string(v == 1) + " " + std::to_string(v == 2) + " 0\n";
  }
  text += "NUMFACES 1\nTRI 0 0 0 0 1 1 0 2 0 1\nFRAMERATE 30\nNUMFRAMES 1\nFRAME 0\n";
  for (int b = 0; b < 4; ++b) {
    text += "BONE " + std::to_string(b) + "\nOFFSET 0 0 " + std::to_string(b) + "\nX 1 0 0\nY 0 1 0\nZ 0 0 1\n";
  }
  return text + "END\n";
}

const char kSettings[] = "VERSION 1\nNUMSPINEBONES 0\nLODFRAME 0\nLODSCALE 1\nLODBIAS 0\n";
const char kOwnParent[] =
    "\n************ ERROR ************\nBone 1 (loose) is it's own parent.\n"
    "       Make sure this object has a physique modifier in 3dsMAX\n\n";

class SelfParentedBone : public CompilerTest {
 protected:
  CompilerRun Build(int usedBone, const std::string& boneThree, std::vector<std::string> options = {}) {
    WriteFile("m.skl", Model(usedBone, boneThree));
    WriteFile("m.skd", kSettings);
    std::vector<std::string> args = {Dir() + "/m", "-force"};
    args.insert(args.end(), options.begin(), options.end());
    return RunCorvask(args);
  }
};

TEST_F(SelfParentedBone, NothingKeepsItSoItIsRemoved) {
  for (const char* output : {"-mds", "-md4", "-baseframe"}) {
    SCOPED_TRACE(output);
    CompilerRun r = Build(0, "arm", {output});
    ASSERT_EQ(r.status, 0) << r.output;
  }
  MdsFile mds;
  ASSERT_EQ(ReadMdsFile(Dir() + "/m.mds", mds), "");
  ASSERT_EQ(mds.numBones, 1);
  EXPECT_EQ(mds.bones[0].name, "root");
  BaseFrameFile base;
  ASSERT_EQ(ReadBaseFrameFile(Dir() + "/m.skb", base), "");
  EXPECT_EQ(base.numBones, 1);
}

TEST_F(SelfParentedBone, KeepingItStopsTheBuild) {
  struct Case {
    const char* what;
    int usedBone;
    std::vector<std::string> options;
  } cases[] = {{"a vertex leans on it", 1, {}},
               {"a vertex leans on its child", 2, {"-md4"}},
               {"its name is the origin name", 0, {"-origin", "LOOSE", "-baseframe"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CompilerRun r = Build(c.usedBone, "arm", c.options);
    EXPECT_EQ(r.status, 1);
    ASSERT_GE(r.output.size(), sizeof kOwnParent - 1) << r.output;
    EXPECT_EQ(r.output.substr(r.output.size() - (sizeof kOwnParent - 1)), kOwnParent);
  }
}

}  // namespace
