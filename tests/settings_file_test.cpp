// Torso weight and LOD settings file: its path, the spine marking and its
// propagation, the LOD frame rules and the refusals.
#include "compiler/read/settings_file.h"

#include <string>

#include "compiler/console.h"
#include "tests/model_builder.h"
#include "tests/test_support.h"

using namespace corvask;

namespace {

// The cases show SettingsPath swaps only a final ".skl", in either letter case, for a lower-case
// ".skd". It leaves ".skl" inside directory names or earlier in the name alone, and appends ".skd"
// when the name has no such extension.
TEST(SettingsPathTest, ReplacesTheFinalSkeletonExtension) {
  struct Case {
    const char* source;
    const char* settings;
  } cases[] = {
      {"hero.skl", "hero.skd"},
      {"a.skl.skl", "a.skl.skd"},
      {"C:\\x.skl.dir\\hero.skl", "C:\\x.skl.dir\\hero.skd"},
      {"dir.skl/HERO.SKL", "dir.skl/HERO.skd"},
      {"hero", "hero.skd"},
  };
  for (const Case& c : cases) EXPECT_EQ(SettingsPath(c.source), c.settings) << c.source;
}

// Bones root, pelvis (child of root), spine (child of pelvis), neck (child
// of spine), head (child of neck), arm (child of spine); 20 frames.
SkeletalModel Character() {
  SkeletalModel model = MakeModel(6, 20);
  const char* names[6] = {"Root", "Pelvis", "Spine", "Neck", "Head", "Arm"};
  // Each entry is the index of the bone's parent, with -1 for the root. Spine (2) hangs from
  // Pelvis (1), and both Neck (3) and Arm (5) hang from Spine.
  const int parents[6] = {-1, 0, 1, 2, 3, 2};
  for (int b = 0; b < 6; ++b) {
    CopyName(model.bones[b].name, names[b]);
    model.bones[b].parentIndex = parents[b];
  }
  return model;
}

class SettingsFileTest : public CompilerTest {
 protected:
  // Writes the settings file of hero.skl and reads it into model; returns
  // what the reader printed.
  std::string Read(SkeletalModel& model, const std::string& text) {
    // The path is kept so that failure tests can build the expected message prefix. The reader is
    // handed hero.skl and derives hero.skd itself.
    settingsPath_ = WriteFile("hero.skd", text);
    return CaptureOutput([&] { ReadSettingsFile(model, Dir() + "/hero.skl"); });
  }

  std::string ReadFailure(SkeletalModel& model, const std::string& text) {
    std::string message;
    settingsPath_ = WriteFile("hero.skd", text);
    // FatalMessage yields the text of the fatal error. The outer CaptureOutput keeps anything the
    // reader prints before failing out of the test log.
    CaptureOutput([&] { message = FatalMessage([&] { ReadSettingsFile(model, Dir() + "/hero.skl"); }); });
    return message;
  }

  static std::string Lod(const std::string& frame) {
    // LODBIAS is written as -2e1, so tests also check that exponent notation parses (to -20).
    return "LODFRAME " + frame + "\nLODSCALE 0.5\nLODBIAS -2e1\n";
  }

  std::string settingsPath_;
};

// Lower-case "spine" finds the bone "Spine", so names match regardless of case. The named bone
// gets its own weight, 0.75. Its descendants Neck, Head and Arm get the flag with weight 1.
// torsoParent becomes Pelvis (1), the parent of the spine bone. The leading "//" line is skipped.
TEST_F(SettingsFileTest, MarksSpineBonesAndTheirDescendants) {
  SkeletalModel model = Character();
  std::string output =
      Read(model, "// written for a test\nVERSION 1\nNUMSPINEBONES 1\n\"spine\" 0.75\n" + Lod("3"));
  EXPECT_EQ(output, "");
  EXPECT_EQ(model.torsoParent, 1);
  const int flagged[6] = {0, 0, 1, 1, 1, 1};
  const float weights[6] = {0, 0, 0.75f, 1, 1, 1};
  for (int b = 0; b < 6; ++b) {
    EXPECT_EQ(model.bones[b].flags, flagged[b] ? TorsoBoneFlag : 0) << b;
    if (flagged[b]) {
      EXPECT_FLOAT_EQ(model.bones[b].torsoWeight, weights[b]) << b;
    }
  }
  EXPECT_EQ(model.lodFrame, 3);
  EXPECT_FLOAT_EQ(model.lodScale, 0.5f);
  EXPECT_FLOAT_EQ(model.lodBias, -20.0f);
}

// "chest" matches no bone, so torsoParent keeps the 0 set by Character. "NECK" still marks bone 3
// and, through propagation, Head. Spine and Arm stay unmarked.
TEST_F(SettingsFileTest, UnknownFirstNameLeavesTorsoParent) {
  SkeletalModel model = Character();
  Read(model, "VERSION 1\nNUMSPINEBONES 2\n\"chest\" 0.5\n\"NECK\" 0.25\n" + Lod("0"));
  EXPECT_EQ(model.torsoParent, 0);
  EXPECT_EQ(model.bones[3].flags, TorsoBoneFlag);
  EXPECT_FLOAT_EQ(model.bones[3].torsoWeight, 0.25f);
  EXPECT_EQ(model.bones[4].flags, TorsoBoneFlag);
  EXPECT_EQ(model.bones[2].flags | model.bones[5].flags, 0);
}

TEST_F(SettingsFileTest, NoSpineBones) {
  SkeletalModel model = Character();
  EXPECT_EQ(Read(model, "VERSION 1\nNUMSPINEBONES 0\n" + Lod("-1")),
            "no spine bones found, assuming non-character model\n");
  for (const Bone& bone : model.bones) EXPECT_EQ(bone.flags, 0);
  EXPECT_EQ(model.torsoParent, 0);
  EXPECT_EQ(model.lodFrame, 19);
  EXPECT_FLOAT_EQ(model.lodScale, 0.5f);
}

// A negative LODFRAME counts back from the end of the 20 frames: -2 gives 20 - 2 = 18, and -20
// gives 0. A value of 20 or more is clamped to the last frame, 19, with a warning. -21 is refused
// in RefusesBadFiles.
TEST_F(SettingsFileTest, LodFrameCountsBackAndIsLimited) {
  const std::string warning = " >> Warning: LOD frame beyond range, using last frame\n";
  struct Case {
    std::string value;
    int frame;
    std::string output;
  } cases[] = {{"-1", 19, ""}, {"-2", 18, ""}, {"-20", 0, ""}, {"25", 19, warning}, {"20", 19, warning}};
  for (const Case& c : cases) {
    SkeletalModel model = Character();
    EXPECT_EQ(Read(model, "VERSION 1\nNUMSPINEBONES 0\n" + Lod(c.value)),
              "no spine bones found, assuming non-character model\n" + c.output);
    EXPECT_EQ(model.lodFrame, c.frame) << c.value;
  }
}

// The cases show that a frame beyond -20 is refused, and that any LODFRAME is refused when the
// model has no frames. A spine name must be quoted, and its weight must share the line with the
// name. LODSCALE must come before LODBIAS. Every message is prefixed with the settings path and
// line.
TEST_F(SettingsFileTest, RefusesBadFiles) {
  struct Case {
    std::string text;
    int frames;
    int line;
    std::string message;  // after the file and line; "%p" stands for the settings path
  } cases[] = {
      {"VERSION 1\nNUMSPINEBONES 0\n" + Lod("-21"), 20, 3, "%p: LODFRAME -21 is not a valid frame for this model (20 frames)"},
      {"VERSION 1\nNUMSPINEBONES 0\n" + Lod("0"), 0, 3, "%p: LODFRAME 0 is not a valid frame for this model (0 frames)"},
      {"VERSION 2\n", 20, 1, "%p: Expecting version 1 but found version 2.\n"},
      {"VERSION 1\n", 20, 2, "End of token file reached prematurely"},
      {"VERSION 1\nNUMSPINEBONES 1\nspine 1\n" + Lod("0"), 20, 3, "Expecting string"},
      {"VERSION 1\nNUMSPINEBONES 1\n\"spine\"\n1\n" + Lod("0"), 20, 3, "line is incomplete\n"},
      {"VERSION 1\nNUMSPINEBONES 0\nLODFRAME 0\nLODBIAS 1\n", 20, 4, "Expecting 'LODSCALE'"},
  };
  for (const Case& c : cases) {
    SkeletalModel model = Character();
    // The count and the vector are set together so that both describe the same number of frames.
    model.numFrames = c.frames;
    model.frames.resize(c.frames);
    std::string message = ReadFailure(model, c.text);
    std::string expected = c.message;
    size_t mark = expected.find("%p");
    // Only the first "%p" is replaced; each case message holds at most one.
    if (mark != std::string::npos) expected.replace(mark, 2, settingsPath_);
    EXPECT_EQ(message, settingsPath_ + "(" + std::to_string(c.line) + "): " + expected + "\n") << c.text;
  }

  SkeletalModel model = Character();
  std::string message;
  // Missing the skeleton path still leads the reader to the derived absent.skd, and a missing
  // settings file is fatal.
  CaptureOutput([&] { message = FatalMessage([&] { ReadSettingsFile(model, Dir() + "/absent.skl"); }); });
  EXPECT_EQ(message, "Script::LoadFile :: Couldn't load " + Dir() + "/absent.skd\n");
}

}  // namespace
