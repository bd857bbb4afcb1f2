// The model file readers: a consistent file parses cleanly, and each kind
// of damage is reported as the first inconsistency.
#include "formats/model_files.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "compiler/write/baseframe_writer.h"
#include "compiler/write/md4_writer.h"
#include "compiler/write/mds_writer.h"
#include "tests/model_builder.h"
#include "tests/test_support.h"

using namespace corvask;

namespace {

// Fixture for tests that need a file written by the real writers and then damaged.
class ModelFilesTest : public CompilerTest {
 protected:
  // A model of two bones, one surface of two triangles with a real collapse
  // map, and one tag.
  SkeletalModel Model() {
    SkeletalModel model = MakeModel(2, 2);
    CopyName(model.bones[1].name, "tag_a");
    int s = AddSurface(model, "body", 0);
    // Vertices a, b and d hang on bone 0 (the default) and c on bone 1.
    int a = AddVertex(model, {0, 0, 0}), b = AddVertex(model, {1, 0, 0});
    int c = AddVertex(model, {0, 1, 0}, 1), d = AddVertex(model, {1, 1, 0});
    // The first triangle makes surface vertices 0 to 2 from a, b and c. The second reuses b and c
    // and adds d as vertex 3.
    AddSurfaceTriangle(model, s, a, b, c);
    AddSurfaceTriangle(model, s, b, d, c);
    // Replaces the identity map that AddSurfaceTriangle built: vertex 1 collapses onto 0, 2 onto 1
    // and 3 onto 2, and three vertices remain at the lowest detail.
    model.surfaces[s].collapseMap = {0, 0, 1, 2};
    model.surfaces[s].minLodVertices = 3;
    model.tags.resize(1);
    model.numTags = 1;
    CopyName(model.tags[0].name, "tag_a");
    return model;
  }

  // Runs one writer with its printed summary swallowed and returns the raw bytes. Every writer
  // uses the same path.
  std::string Written(void (*writer)(SkeletalModel&, const std::string&)) {
    SkeletalModel model = Model();
    std::string path = Dir() + "/file";
    CaptureOutput([&] { writer(model, path); });
    return ReadWholeFile(path);
  }
};

// Writes or reads a 32-bit value in host byte order at a byte offset; the tests use these to
// change single fields.
void PutInt(std::string& bytes, size_t at, int32_t value) { std::memcpy(&bytes[at], &value, 4); }
int32_t GetInt(const std::string& bytes, size_t at) {
  int32_t value;
  std::memcpy(&value, &bytes[at], 4);
  return value;
}

TEST_F(ModelFilesTest, ReportsDamageToAnMdsFile) {
  const std::string good = Written([](SkeletalModel& m, const std::string& path) { WriteMds(m, path, false); });
  MdsFile file;
  ASSERT_EQ(ParseMds(good, file), "");
  ASSERT_EQ(file.surfaces.size(), 1u);
  // Absolute positions of the surface and tag tables, taken from the parsed header, so each case
  // can aim at one field.
  const size_t surface = file.surfacesOffset;
  const size_t tags = file.tagsOffset;
  const size_t triangles = surface + file.surfaces[0].trianglesOffset;
  const size_t map = surface + file.surfaces[0].collapseMapOffset;
  // The header offsets follow the field order in Header below: 80 bytes of identifier, version,
  // name and the two floats, then ten integers, so 92 is bonesOffset and 116 is endOffset. At
  // triangles + 4, the value 4 is one past the surface's last vertex. At tags + 68, the tag's bone
  // is replaced.
  struct Case {
    size_t at;
    int32_t value;
    const char* message;
  } cases[] = {
      {116, GetInt(good, 116) + 4, "endOffset is"},
      {92, GetInt(good, 92) + 12, "bonesOffset is"},
      {surface + 140, 0, "headerOffset 0 at file offset"},
      {triangles + 4, 4, "triangle corner 4 out of range"},
      {map, 1, "collapse map[0] is 1"},
      {map + 8, 2, "collapse map[2] is 2"},
      {tags + 68, 0, "tag tag_a: bone 0 is named bone0"},
  };
  for (const Case& c : cases) {
    std::string damaged = good;
    // Each case starts from a fresh copy of the good bytes, so only one field is ever damaged.
    PutInt(damaged, c.at, c.value);
    std::string problem = ParseMds(damaged, file);
    // Only the start of each message is matched, because the full text carries the numbers found.
    EXPECT_NE(problem.find(c.message), std::string::npos) << problem;
  }
  // 100 bytes are shorter than the 120-byte MDS header.
  EXPECT_NE(ParseMds(good.substr(0, 100), file), "");
  // One byte past endOffset is enough for a file-size complaint.
  EXPECT_NE(ParseMds(good + "x", file).find("file size"), std::string::npos);
}

TEST_F(ModelFilesTest, ReportsDamageToMd4AndBaseFrameFiles) {
  std::string md4 = Written([](SkeletalModel& m, const std::string& path) { WriteMd4(m, path, false); });
  Md4File md4File;
  ASSERT_EQ(ParseMd4(md4, md4File), "");
  md4[96 + 40] = 'X';  // the first frame's frameName
  EXPECT_NE(ParseMd4(md4, md4File).find("frameName"), std::string::npos);

  std::string skb = Written([](SkeletalModel& m, const std::string& path) { WriteBaseFrame(m, path, "origin"); });
  BaseFrameFile skbFile;
  ASSERT_EQ(ParseBaseFrame(skb, skbFile), "");
  PutInt(skb, 92 + 8, 7);  // the first bone's reserved word
  EXPECT_NE(ParseBaseFrame(skb, skbFile).find("reserved word not zero"), std::string::npos);
}

// A bare header (identifier, version, empty name, then the given integers)
// whose counts promise far more than the file holds: each is refused before
// anything is sized by it or multiplied with it.
std::string Header(const char* magic, int32_t version, std::vector<int32_t> fields) {
  // The header sizes come out as 4 + 4 + 64 + 6 × 4 = 96 for MD4, 80 + 10 × 4 = 120 for MDS and 72
  // + 5 × 4 = 92 for the base frame. These are the starting offsets used in the cases.
  std::string bytes(magic, 4);
  bytes.append(reinterpret_cast<const char*>(&version), 4);
  bytes.append(64, '\0');
  if (std::string(magic) == "MDSV") bytes.append(8, '\0');  // lodScale, lodBias
  for (int32_t field : fields) bytes.append(reinterpret_cast<const char*>(&field), 4);
  return bytes;
}

TEST(ModelFileCounts, CountsThatCannotFitTheFileAreRefused) {
  const int32_t kMax = 2147483647;
  // The 38-million and 28-million cases keep their promised offsets within 32 bits (× 56 or × 76
  // gives 2128000000). The messages in the overflow cases show per-frame sizes carried past 32
  // bits: 52 + 12 × 2147483647 = 25769803816 for MDS, and 56 + 48 × 2147483647 = 103079215112 for
  // MD4.
  struct Case {
    const char* what;
    std::string bytes;
    const char* message;
  } cases[] = {
      // numFrames, numBones, framesOffset, numLods, lodsOffset, endOffset
      {"MD4 with 38 million frames", Header("NXP4", 1, {38000000, 0, 96, 0, 96 + 38000000 * 56, 96}),
       "numFrames frames (38000000 of 56 bytes each) cannot fit a file of 96 bytes"},
      {"MD4 with 2^31-1 levels of detail", Header("NXP4", 1, {0, 0, 96, kMax, 96, 96}),
       "numLods levels of detail (2147483647 of 12 bytes each) cannot fit"},
      {"MD4 whose frame size overflows", Header("NXP4", 1, {kMax, kMax, 96, 0, 96, 96}),
       "numFrames frames (2147483647 of 103079215112 bytes each) cannot fit"},
      {"MD4 with 2^31-1 bones and no frame", Header("NXP4", 1, {0, kMax, 96, 0, 96, 96}),
       "numBones bones (2147483647 of 1 bytes each) cannot fit"},
      // numFrames, numBones, framesOffset, bonesOffset, torsoParent, numSurfaces, surfacesOffset, numTags,
      // tagsOffset, endOffset
      {"MDS with 2^31-1 surfaces", Header("MDSV", 4, {0, 0, 120, 120, -1, kMax, 120, 0, 120, 120}),
       "numSurfaces surfaces (2147483647 of 176 bytes each) cannot fit"},
      {"MDS whose frame bytes overflow", Header("MDSV", 4, {kMax, kMax, 120, 120, -1, 0, 120, 0, 120, 120}),
       "numFrames frames (2147483647 of 25769803816 bytes each) cannot fit"},
      {"MDS with 2^31-1 tags", Header("MDSV", 4, {0, 0, 120, 120, -1, 0, 120, kMax, 120, 120}),
       "numTags tags (2147483647 of 72 bytes each) cannot fit"},
      // numSurfaces, numBones, bonesOffset, surfacesOffset, endOffset
      {"base frame with 28 million bones", Header("SKL ", 3, {0, 28000000, 92, 92 + 28000000 * 76, 92}),
       "numBones bones (28000000 of 76 bytes each) cannot fit"},
      {"base frame with 2^31-1 surfaces", Header("SKL ", 3, {kMax, 0, 92, 92, 92}),
       "numSurfaces surfaces (2147483647 of 96 bytes each) cannot fit"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string problem;
    // The identifier picks the reader; anything that is neither MDS nor MD4 goes to the base-frame
    // reader.
    switch (ModelFileKindOf(c.bytes)) {
      case ModelFileKind::kMds: {
        MdsFile file;
        problem = ParseMds(c.bytes, file);
        break;
      }
      case ModelFileKind::kMd4: {
        Md4File file;
        problem = ParseMd4(c.bytes, file);
        break;
      }
      default: {
        BaseFrameFile file;
        problem = ParseBaseFrame(c.bytes, file);
      }
    }
    EXPECT_NE(problem.find(c.message), std::string::npos) << problem;
  }
}

TEST(ModelFileKindTest, FollowsTheIdentifier) {
  EXPECT_EQ(ModelFileKindOf("MDSV...."), ModelFileKind::kMds);
  EXPECT_EQ(ModelFileKindOf("NXP4...."), ModelFileKind::kMd4);
  EXPECT_EQ(ModelFileKindOf("SKL ...."), ModelFileKind::kBaseFrame);
  // An unrecognised identifier, or an input too short to hold one, gives kUnknown.
  EXPECT_EQ(ModelFileKindOf("SKAN"), ModelFileKind::kUnknown);
  EXPECT_EQ(ModelFileKindOf(""), ModelFileKind::kUnknown);
}

}  // namespace
