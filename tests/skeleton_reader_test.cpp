// Skeleton text reader: every field into the model, the ignore list, frame
// subsampling, body models, and the checks that refuse malformed files.
#include "compiler/read/skeleton_reader.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "compiler/console.h"
#include "tests/test_support.h"

using namespace corvask;
using namespace common;

namespace {

// A skeleton text file assembled from parts; tests change a part and read.
struct SkeletonText {
  // A "//" comment line may precede the SKELETON keyword.
  std::string header = "// exported for a test\nSKELETON\nVERSION 1\n";
  // A quoted material name keeps its inner space as one name, "eye lash".
  std::string materials = "NUMMATERIALS 2\nMATERIAL 3 skin\nMATERIAL 7 \"eye lash\"\n";
  // The name runs to the end of the line, commas and semicolons included. Blank lines and ";"
  // comment lines between bones are skipped. Bone 2's name sits on the following line, and LEGBONE
  // sets LegBoneFlag.
  std::string bones =
      "NUMBONES 3\n"
      "BONE 0 -1 root\n"
      "LEGBONE 1 0 Left Leg, upper ; part\n"
      "\n;comment line between bones\n"
      "BONE 2 1\n"
      "  bip01 PELVIS\n";
  // Each VERT carries a NORMAL, a BONES count and that many "BONE index weight x y z" lines.
  // Signed and exponent numbers check the float parsing.
  std::string vertices =
      "NUMVERTS 2\n"
      "VERT 0\nNORMAL 0 0 1\nBONES 1\nBONE 0 1.0 1 2 3\n"
      "VERT 1\nNORMAL 0 1 0\nBONES 2\nBONE 1 0.25 4 5 6\nBONE 2 0.75 -7 8e1 +9\n";
  // The face line is the material number followed by three corners, each given as a vertex index
  // and s t texture coordinates.
  std::string faces = "NUMFACES 1\nTRI 7 0 0.5 0.25 1 1 0 1 0.125 1e-1\n";
  std::string frameRate = "30";
  int numBones = 3;
  int numFrames = 2;
  std::vector<int> frameNumbers;  // the number on each FRAME line; f by default
  int declaredFrames = -1;        // NUMFRAMES when it should differ from numFrames
  std::string end = "END\ngarbage \"after the end\n";

  // File frame f places bone b at (f, b, 0.5).
  std::string Text() const {
    std::string text = header + materials + bones + vertices + faces;
    text += "FRAMERATE " + frameRate + "\nNUMFRAMES " + std::to_string(declaredFrames < 0 ? numFrames : declaredFrames) + "\n";
    for (int f = 0; f < numFrames; ++f) {
      // frameNumbers lets a test write out-of-order FRAME numbers. Positions past its end fall
      // back to f.
      int number = f < static_cast<int>(frameNumbers.size()) ? frameNumbers[f] : f;
      text += "\nFRAME " + std::to_string(number) + "\n";
      for (int b = 0; b < numBones; ++b) {
        text += "BONE " + std::to_string(b) + "\nOFFSET " + std::to_string(f) + " " + std::to_string(b) +
                " 0.5\nX 1 0 0\nY 0 1 0\nZ 0 0 1\n";
      }
    }
    return text + end;
  }
};

// numBones bones in a chain, each a child of the one before.
std::string ChainOfBones(int numBones) {
  std::string text = "NUMBONES " + std::to_string(numBones) + "\n";
  for (int b = 0; b < numBones; ++b) {
    // Bone 0 gets parent -1 and every later bone b gets b - 1, giving a single chain.
    text += "BONE " + std::to_string(b) + " " + std::to_string(b - 1) + " bone" + std::to_string(b) + "\n";
  }
  return text;
}

class SkeletonReaderTest : public CompilerTest {
 protected:
  SkeletalModel Load(const SkeletonText& skeleton, const std::string& name = "hero.skl",
                     std::optional<float> fps = std::nullopt) {
    // path_ is kept because the loaded model's name and expected error prefixes come from it.
    path_ = WriteFile(name, skeleton.Text());
    SkeletalModel model;
    LoadSkeleton(model, path_, fps);
    return model;
  }

  std::string LoadFailure(const SkeletonText& skeleton, std::optional<float> fps = std::nullopt) {
    path_ = WriteFile("hero.skl", skeleton.Text());
    SkeletalModel model;
    // FatalMessage runs the load and returns the text of the fatal error it raises.
    return FatalMessage([&] { LoadSkeleton(model, path_, fps); });
  }

  std::string path_;
};

void ExpectVec3(const Vec3& v, float x, float y, float z) {
  EXPECT_FLOAT_EQ(v.x, x);
  EXPECT_FLOAT_EQ(v.y, y);
  EXPECT_FLOAT_EQ(v.z, z);
}

TEST_F(SkeletonReaderTest, ReadsEveryItemIntoTheModel) {
  SkeletalModel model = Load(SkeletonText{});
  // The model name is the file path cut to 63 characters.
  EXPECT_EQ(model.name, path_.substr(0, 63));
  EXPECT_EQ(model.isBodyModel, 0);

  ASSERT_EQ(model.numSurfaces, 2);
  ASSERT_EQ(model.surfaces.size(), 2u);
  EXPECT_EQ(model.surfaces[0].materialNumber, 3);
  EXPECT_STREQ(model.surfaces[0].name, "skin");
  EXPECT_EQ(model.surfaces[1].materialNumber, 7);
  EXPECT_STREQ(model.surfaces[1].name, "eye lash");
  // The reader leaves per-surface triangle counts at zero; filling them happens elsewhere.
  EXPECT_EQ(model.surfaces[1].numTriangles, 0);

  ASSERT_EQ(model.numBones, 3);
  ASSERT_EQ(model.bones.size(), 3u);
  EXPECT_EQ(model.bones[0].parentIndex, -1);
  EXPECT_EQ(model.bones[0].flags, 0);
  EXPECT_STREQ(model.bones[1].name, "Left Leg, upper ; part");
  EXPECT_EQ(model.bones[1].flags, LegBoneFlag);
  EXPECT_EQ(model.bones[1].parentIndex, 0);
  EXPECT_STREQ(model.bones[2].name, "bip01 PELVIS");
  // The bone named "bip01 PELVIS" is re-parented to -1 even though the file gives it parent 1.
  EXPECT_EQ(model.bones[2].parentIndex, -1);  // the pelvis is made a root

  ASSERT_EQ(model.numVertices, 2);
  ASSERT_EQ(model.vertices.size(), 2u);
  // One mark per vertex, all clear after a plain read.
  EXPECT_EQ(model.invalidVertexMarks, std::vector<uint8_t>(2, 0));
  const SkinVertex& v1 = model.vertices[1];
  EXPECT_EQ(v1.sourceIndex, 1);
  ExpectVec3(v1.normal, 0, 1, 0);
  ASSERT_EQ(v1.numWeights, 2);
  EXPECT_EQ(v1.weights[1].boneIndex, 2);
  EXPECT_FLOAT_EQ(v1.weights[1].weight, 0.75f);
  // The offset comes from "-7 8e1 +9": a minus sign, an exponent and an explicit plus sign.
  ExpectVec3(v1.weights[1].offset, -7, 80, 9);
  // Texture coordinates belong to triangle corners, not to vertices, which keep zeros.
  EXPECT_EQ(v1.texCoord[0], 0.0f);

  ASSERT_EQ(model.numTriangles, 1);
  ASSERT_EQ(model.triangles.size(), 1u);
  const Triangle& tri = model.triangles[0];
  EXPECT_EQ(tri.materialNumber, 7);
  EXPECT_EQ(tri.corners[1].vertexIndex, 1);
  EXPECT_FLOAT_EQ(tri.corners[2].texCoord[0], 0.125f);
  // The t coordinate 1e-1 reads as 0.1.
  EXPECT_FLOAT_EQ(tri.corners[2].texCoord[1], 0.1f);

  EXPECT_FLOAT_EQ(model.frameRate, 30.0f);
  ASSERT_EQ(model.numFrames, 2);
  ASSERT_EQ(model.frames.size(), 2u);
  const Frame& frame = model.frames[1];
  ASSERT_EQ(frame.boneTransforms.size(), 3u);
  // File frame 1 puts bone 2 at (1, 2, 0.5).
  ExpectVec3(frame.boneTransforms[2].origin, 1, 2, 0.5f);
  ExpectVec3(frame.boneTransforms[2].axisY, 0, 1, 0);
  // Bounds are left as an inverted box (min 99999, max -99999), so no frame bounds are computed
  // while reading.
  ExpectVec3(frame.boundsMin, 99999, 99999, 99999);
  ExpectVec3(frame.boundsMax, -99999, -99999, -99999);
}

// 256 bones and 15 weights per vertex are the largest counts accepted. RefusesMalformedFiles shows
// 257 bones and 16 weights failing. The weights name bones 0, 17, … 238.
TEST_F(SkeletonReaderTest, AcceptsTheLargestCounts) {
  SkeletonText skeleton;
  skeleton.bones = ChainOfBones(256);
  skeleton.numBones = 256;
  // VERT, NORMAL and BONES may share one line.
  skeleton.vertices = "NUMVERTS 1\nVERT 0 NORMAL 0 0 1 BONES 15\n";
  for (int w = 0; w < 15; ++w) skeleton.vertices += "BONE " + std::to_string(w * 17) + " 0.1 0 0 0\n";
  skeleton.faces = "NUMFACES 0\n";
  SkeletalModel model = Load(skeleton);
  EXPECT_EQ(model.numBones, 256);
  EXPECT_EQ(model.vertices[0].numWeights, 15);
  EXPECT_EQ(model.vertices[0].weights[14].boneIndex, 238);
  EXPECT_EQ(model.frames[1].boneTransforms.size(), 256u);
}

// The ignore entry "skin_b" removes the material written "SKIN_B", and the remaining surfaces
// close up. Triangles of the ignored material 2 are still kept, and the ignore list is left
// unchanged.
TEST_F(SkeletonReaderTest, DropsIgnoredMaterialsInAnyLetterCase) {
  SkeletonText skeleton;
  skeleton.materials = "NUMMATERIALS 3\nMATERIAL 1 skin_a\nMATERIAL 2 SKIN_B\nMATERIAL 3 skin_c\n";
  skeleton.faces = "NUMFACES 2\nTRI 2 0 0 0 1 0 0 1 0 0\nTRI 3 1 0 0 0 0 0 1 0 0\n";
  SkeletalModel model;
  model.ignoreList.Append("skin_b");
  path_ = WriteFile("hero.skl", skeleton.Text());
  LoadSkeleton(model, path_, std::nullopt);
  ASSERT_EQ(model.numSurfaces, 2);
  ASSERT_EQ(model.surfaces.size(), 2u);
  EXPECT_STREQ(model.surfaces[0].name, "skin_a");
  EXPECT_STREQ(model.surfaces[1].name, "skin_c");
  EXPECT_EQ(model.surfaces[1].materialNumber, 3);
  EXPECT_EQ(model.numTriangles, 2);
  EXPECT_EQ(model.triangles[0].materialNumber, 2);
  EXPECT_EQ(model.ignoreList.Count(), 1);
}

// With 30 fps subsampled to 10 fps, 10 file frames keep file frames 0, 3 and 6, and 2 file frames
// keep only frame 0. The odd FRAME numbers in the second case are not checked once frames are
// subsampled. An fps above the file rate keeps every frame but still takes the new rate. An fps of
// 0 gives rate 1 and a single frame.
TEST_F(SkeletonReaderTest, SubsamplesFramesWithFps) {
  struct Case {
    std::string rate;
    int numFrames;
    bool fpsGiven;
    float fps;
    std::vector<int> frameNumbers;
    float expectedRate;
    std::vector<int> keptFileFrames;
  } cases[] = {
      {"30", 10, true, 10, {}, 10, {0, 3, 6}},
      {"30", 10, true, 10, {0, 0, 0, 5, 3, 4, 8, 0, 0, 0}, 10, {0, 3, 6}},
      {"30", 2, true, 10, {}, 10, {0}},
      {"0.5", 3, false, 0, {}, 0.5f, {0, 1, 2}},
      {"0.5", 3, true, 1, {}, 1, {0, 1, 2}},
      {"30", 4, true, 0, {}, 1, {0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rate + " " + std::to_string(c.numFrames) + " " + std::to_string(c.fps));
    SkeletonText skeleton;
    skeleton.frameRate = c.rate;
    skeleton.numFrames = c.numFrames;
    skeleton.frameNumbers = c.frameNumbers;
    SkeletalModel model = Load(skeleton, "hero.skl", c.fpsGiven ? std::optional<float>(c.fps) : std::nullopt);
    EXPECT_FLOAT_EQ(model.frameRate, c.expectedRate);
    ASSERT_EQ(model.numFrames, static_cast<int>(c.keptFileFrames.size()));
    ASSERT_EQ(model.frames.size(), c.keptFileFrames.size());
    for (size_t k = 0; k < c.keptFileFrames.size(); ++k) {
      // Bone 1's origin x equals the file frame index, which shows which file frame each kept
      // frame came from.
      EXPECT_EQ(model.frames[k].boneTransforms[1].origin.x, static_cast<float>(c.keptFileFrames[k]));
    }
  }
}

// With -fps at least one frame is kept, even from a file that declares none:
// its FRAME is read, and a file without one fails there.
TEST_F(SkeletonReaderTest, FpsKeepsAtLeastOneFrame) {
  SkeletonText skeleton;
  skeleton.declaredFrames = 0;
  skeleton.numFrames = 1;
  // NUMFRAMES 0 is followed by one FRAME block, and with -fps that frame is read.
  SkeletalModel model = Load(skeleton, "hero.skl", 10.0f);
  EXPECT_EQ(model.numFrames, 1);
  EXPECT_EQ(model.frames.size(), 1u);

  skeleton.numFrames = 0;
  EXPECT_EQ(LoadFailure(skeleton, 10.0f), path_ + "(28): Expecting 'FRAME'\n");

  // Without -fps, NUMFRAMES 0 reads no frames and the load succeeds.
  model = Load(skeleton);
  EXPECT_EQ(model.numFrames, 0);
}

// The cases show the check is case sensitive ("BODY.skl" is no body model) and rejects
// "bodyx.skl". For a body model every origin z drops by 24: 0.5 - 24 = -23.5.
TEST_F(SkeletonReaderTest, LowersBodyModelsBy24) {
  struct Case {
    std::string name;
    float z;
  } cases[] = {{"body.skl", -23.5f}, {"mybody.skl", -23.5f}, {"sub/body.skl.skl", -23.5f},
               {"BODY.skl", 0.5f}, {"bodyx.skl", 0.5f}};
  for (const Case& c : cases) {
    SkeletalModel model = Load(SkeletonText{}, c.name);
    EXPECT_EQ(model.isBodyModel, c.z < 0 ? 1 : 0) << c.name;
    for (const Frame& frame : model.frames) {
      for (const BoneTransform& pose : frame.boneTransforms) EXPECT_FLOAT_EQ(pose.origin.z, c.z) << c.name;
    }
  }
}

TEST_F(SkeletonReaderTest, ReloadingLeavesOnlyTheIgnoreList) {
  SkeletalModel model;
  model.ignoreList.Append("nothing");
  SkeletonText big;
  big.bones = ChainOfBones(5);
  big.numBones = 5;
  big.numFrames = 4;
  path_ = WriteFile("big.skl", big.Text());
  LoadSkeleton(model, path_, std::nullopt);
  // These fields are set after the first load so that the second load can be seen to clear them.
  model.lodFrame = 3;
  model.numTags = 1;
  model.tags.resize(1);

  SkeletonText small;
  small.materials = "NUMMATERIALS 0\n";
  small.bones = ChainOfBones(1);
  small.numBones = 1;
  small.vertices = "NUMVERTS 0\n";
  small.faces = "NUMFACES 0\n";
  small.numFrames = 1;
  path_ = WriteFile("small.skl", small.Text());
  // Loading into a used model resets everything except the ignore list.
  LoadSkeleton(model, path_, std::nullopt);
  EXPECT_EQ(model.numBones, 1);
  EXPECT_EQ(model.bones.size(), 1u);
  EXPECT_EQ(model.numSurfaces + model.numVertices + model.numTriangles + model.numTags + model.lodFrame, 0);
  EXPECT_TRUE(model.surfaces.empty() && model.vertices.empty() && model.triangles.empty() && model.tags.empty());
  EXPECT_TRUE(model.invalidVertexMarks.empty());
  ASSERT_EQ(model.frames.size(), 1u);
  EXPECT_EQ(model.frames[0].boneTransforms.size(), 1u);
  EXPECT_EQ(model.ignoreList.Count(), 1);
}

// A bone that is its own parent is left for bone pruning to judge; so is a
// chain that ends on one. Loops through two or more bones are refused below.
TEST_F(SkeletonReaderTest, KeepsSelfParentedBones) {
  SkeletonText skeleton;
  skeleton.bones = "NUMBONES 3\nBONE 0 -1 root\nBONE 1 1 loose\nBONE 2 1 hanging\n";
  SkeletalModel model = Load(skeleton);
  ASSERT_EQ(model.numBones, 3);
  EXPECT_EQ(model.bones[1].parentIndex, 1);
  EXPECT_EQ(model.bones[2].parentIndex, 1);
}

// A line value of 0 marks the one message printed without a file and line. A loop is reported at
// the first looping bone reached: 1 → 2 → 1 is named at bone 2, and a loop above bone 0 is named
// at bone 1. Huge counts fail at the first missing item.
TEST_F(SkeletonReaderTest, RefusesMalformedFiles) {
  struct Case {
    std::string what;
    void (*change)(SkeletonText&);
    int line;  // 0: the message carries no file and line
    std::string message;
  } cases[] = {
      {"version", [](SkeletonText& s) { s.header = "SKELETON\nVERSION 2\n"; }, 2,
       "Expecting version 1 but found version 2.\n"},
      {"version on the next line", [](SkeletonText& s) { s.header = "SKELETON\nVERSION\n1\n"; }, 2,
       "line is incomplete\n"},
      {"257 bones", [](SkeletonText& s) { s.bones = ChainOfBones(257); }, 7,
       "Too many bones in model.  Numbones cannot exceed 256."},
      {"bone word", [](SkeletonText& s) { s.bones = "NUMBONES 1\nBOME 0 -1 root\n"; }, 8,
       "Expecting 'BONE' or 'LEGBONE' but found 'BOME'"},
      {"bone number", [](SkeletonText& s) { s.bones = "NUMBONES 2\nBONE 0 -1 a\nBONE 2 0 b\n"; }, 9,
       "Bone number out of sync"},
      {"parent too high", [](SkeletonText& s) { s.bones = "NUMBONES 2\nBONE 0 -1 a\nBONE 1 2 b\n"; }, 9,
       "Parent bone out of range"},
      {"parent too low", [](SkeletonText& s) { s.bones = "NUMBONES 1\nBONE 0 -2 a\n"; }, 8,
       "Parent bone out of range"},
      {"parent loop", [](SkeletonText& s) { s.bones = "NUMBONES 3\nBONE 0 -1 a\nBONE 1 2 b\nBONE 2 1 c\n"; }, 10,
       "Parent loop in bone hierarchy through bone 2 'c'"},
      {"parent loop above a bone", [](SkeletonText& s) { s.bones = "NUMBONES 3\nBONE 0 1 a\nBONE 1 2 b\nBONE 2 1 c\n"; },
       10, "Parent loop in bone hierarchy through bone 1 'b'"},
      {"vertex number", [](SkeletonText& s) { s.vertices = "NUMVERTS 1\nVERT 1\n"; }, 15,
       "Vertex number out of sync"},
      {"16 influences", [](SkeletonText& s) { s.vertices = "NUMVERTS 2\nVERT 0 NORMAL 0 0 1 BONES 1 BONE 0 1 0 0 0\n"
                                                        "VERT 1 NORMAL 0 0 1 BONES 16\n"; }, 0,
       "Exceeded 16 bones on vertex 1\n"},
      {"weight bone index", [](SkeletonText& s) { s.vertices = "NUMVERTS 1\nVERT 0 NORMAL 0 0 1 BONES 1\nBONE 3 1 0 0 0\n"; },
       16, "Vertex 0 has a weight on bone 3, which is not a bone of this model (3 bones)"},
      {"negative weight bone index", [](SkeletonText& s) { s.vertices = "NUMVERTS 1\nVERT 0 NORMAL 0 0 1 BONES 1 BONE -1 1 0 0 0\n"; },
       15, "Vertex 0 has a weight on bone -1, which is not a bone of this model (3 bones)"},
      {"triangle vertex", [](SkeletonText& s) { s.faces = "NUMFACES 1\nTRI 7 0 0 0 1 0 0 2 0 0\n"; }, 25,
       "Vertex index out of range"},
      {"frame number", [](SkeletonText& s) { s.frameNumbers = {0, 2}; }, 46, "Frame number out of sync"},
      {"missing keyword", [](SkeletonText& s) { s.faces = "NUMFACES 1\nTRY 7 0 0 0 1 0 0 1 0 0\n"; }, 25,
       "Expecting 'TRI'"},
      {"missing end", [](SkeletonText& s) { s.end = "\n"; }, 63, "End of token file reached prematurely"},
      {"negative count", [](SkeletonText& s) { s.vertices = "NUMVERTS -1\n"; }, 14, "NUMVERTS -1 is negative"},
      {"negative influences", [](SkeletonText& s) { s.vertices = "NUMVERTS 1\nVERT 0 NORMAL 0 0 1 BONES -5\n"; }, 15,
       "BONES -5 is negative"},
      {"huge vertex count", [](SkeletonText& s) { s.vertices = "NUMVERTS 2000000000\n"; }, 15, "Expecting 'VERT'"},
      {"huge frame count", [](SkeletonText& s) { s.declaredFrames = 2147483647; }, 62,
       "Expecting 'FRAME'"},
  };
  for (const Case& c : cases) {
    SkeletonText skeleton;
    c.change(skeleton);
    std::string message = LoadFailure(skeleton);
    // An expected message with a line number is built with the same path and line prefix as the
    // reader's message.
    std::string expected = c.line ? path_ + "(" + std::to_string(c.line) + "): " + c.message + "\n" : c.message;
    EXPECT_EQ(message, expected) << c.what;
  }
}

TEST_F(SkeletonReaderTest, DamagedFilesFailCleanly) {
  std::string text = SkeletonText{}.Text();
  size_t end = text.find("END");
  // Every cut before "END" is complete must end in a fatal error.
  for (size_t length = 0; length < end + 3; ++length) {
    std::string path = WriteFile("cut.skl", text.substr(0, length));
    SkeletalModel model;
    EXPECT_THROW(LoadSkeleton(model, path, std::nullopt), FatalError) << length;
  }
  // Bytes flipped to arbitrary values anywhere in the file.
  uint32_t seed = 12345;
  for (int trial = 0; trial < 300; ++trial) {
    std::string damaged = text;
    for (int k = 0; k < 4; ++k) {
      // A fixed-seed linear congruential step makes the damage the same on every run.
      seed = seed * 1664525u + 1013904223u;
      // Bits 8 and up pick a position before "END", and the top byte becomes the new value.
      damaged[(seed >> 8) % end] = static_cast<char>(seed >> 24);
    }
    std::string path = WriteFile("damaged.skl", damaged);
    SkeletalModel model;
    try {
      LoadSkeleton(model, path, std::nullopt);
      // A damaged file that still loads must keep each vector the length its count says.
      EXPECT_EQ(model.vertices.size(), static_cast<size_t>(model.numVertices));
      EXPECT_EQ(model.frames.size(), static_cast<size_t>(model.numFrames));
    } catch (const FatalError&) {
    }
  }
}

}  // namespace
