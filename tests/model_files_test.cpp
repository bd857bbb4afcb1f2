// The model file readers: a consistent file parses cleanly, and each kind
// of damage is reported as the first inconsistency.
#include "formats/model_files.h"

#include <gtest/gtest.h>

#include <cstring>

#include "compiler/write/baseframe_writer.h"
#include "compiler/write/md4_writer.h"
#include "compiler/write/mds_writer.h"
#include "tests/model_builder.h"
#include "tests/test_support.h"

namespace {

class ModelFilesTest : public CompilerTest {
 protected:
  // A model of two bones, one surface of two triangles with a real collapse
  // map, and one tag.
  SkeletalModel Model() {
    SkeletalModel model = MakeModel(2, 2);
    CopyName(model.bones[1].name, "tag_a");
    int s = AddSurface(model, "body", 0);
    int a = AddVertex(model, {0, 0, 0}), b = AddVertex(model, {1, 0, 0});
    int c = AddVertex(model, {0, 1, 0}, 1), d = AddVertex(model, {1, 1, 0});
    AddSurfaceTriangle(model, s, a, b, c);
    AddSurfaceTriangle(model, s, b, d, c);
    model.surfaces[s].collapseMap = {0, 0, 1, 2};
    model.surfaces[s].minLodVertices = 3;
    model.tags.resize(1);
    model.numTags = 1;
    CopyName(model.tags[0].name, "tag_a");
    return model;
  }

  std::string Written(void (*writer)(SkeletalModel&, const std::string&)) {
    SkeletalModel model = Model();
    std::string path = Dir() + "/file";
    CaptureOutput([&] { writer(model, path); });
    return ReadWholeFile(path);
  }
};

void PutInt(std::string& bytes, size_t at, int32_t value) { std::memcpy(&bytes[at], &value, 4); }
int32_t GetInt(const std::string& bytes, size_t at) {
  int32_t value;
  std::memcpy(&value, &bytes[at], 4);
  return value;
}

TEST_F(ModelFilesTest, ReportsDamageToAnMdsFile) {
  const std::string good = Written(WriteMds);
  MdsFile file;
  ASSERT_EQ(ParseMds(good, file), "");
  ASSERT_EQ(file.surfaces.size(), 1u);
  const size_t surface = file.surfacesOffset;
  const size_t tags = file.tagsOffset;
  const size_t triangles = surface + file.surfaces[0].trianglesOffset;
  const size_t map = surface + file.surfaces[0].collapseMapOffset;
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
    PutInt(damaged, c.at, c.value);
    std::string problem = ParseMds(damaged, file);
    EXPECT_NE(problem.find(c.message), std::string::npos) << problem;
  }
  EXPECT_NE(ParseMds(good.substr(0, 100), file), "");
  EXPECT_NE(ParseMds(good + "x", file).find("file size"), std::string::npos);
}

TEST_F(ModelFilesTest, ReportsDamageToMd4AndBaseFrameFiles) {
  std::string md4 = Written(WriteMd4);
  Md4File md4File;
  ASSERT_EQ(ParseMd4(md4, md4File), "");
  md4[96 + 40] = 'X';  // the first frame's frameName
  EXPECT_NE(ParseMd4(md4, md4File).find("frameName"), std::string::npos);

  std::string skb = Written(WriteBaseFrame);
  BaseFrameFile skbFile;
  ASSERT_EQ(ParseBaseFrame(skb, skbFile), "");
  PutInt(skb, 92 + 8, 7);  // the first bone's reserved word
  EXPECT_NE(ParseBaseFrame(skb, skbFile).find("reserved word not zero"), std::string::npos);
}

TEST(ModelFileKindTest, FollowsTheIdentifier) {
  EXPECT_EQ(ModelFileKindOf("MDSV...."), ModelFileKind::kMds);
  EXPECT_EQ(ModelFileKindOf("NXP4...."), ModelFileKind::kMd4);
  EXPECT_EQ(ModelFileKindOf("SKL ...."), ModelFileKind::kBaseFrame);
  EXPECT_EQ(ModelFileKindOf("SKAN"), ModelFileKind::kUnknown);
  EXPECT_EQ(ModelFileKindOf(""), ModelFileKind::kUnknown);
}

}  // namespace
