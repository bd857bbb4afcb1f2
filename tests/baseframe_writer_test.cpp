// Base-frame writer: files are read back through the model file readers
// and compared field by field with the model they were written from.
#include "compiler/write/baseframe_writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "compiler/console.h"
#include "tests/model_builder.h"
#include "tests/test_support.h"
#include "formats/model_files.h"

using namespace corvask;
using namespace common;

namespace {

// WriteAndRead expects the reader to find the written file consistent; an inconsistency fails the
// test but the file is still returned.
class BaseFrameWriterTest : public CompilerTest {
 protected:
  BaseFrameFile WriteAndRead(SkeletalModel& model) {
    std::string path = Dir() + "/model.skb";
    WriteBaseFrame(model, path, "origin");
    BaseFrameFile file;
    EXPECT_EQ(ReadBaseFrameFile(path, file), "");
    return file;
  }
};

TEST_F(BaseFrameWriterTest, WritesBonesAndSelectedSurfaces) {
  SkeletalModel model = MakeModel(3, 1);
  model.bones[1].flags = TorsoBoneFlag;
  model.bones[1].torsoWeight = 0.74f;  // never stored
  model.bones[2].flags = LegBoneFlag | TorsoBoneFlag;
  model.bones[2].parentIndex = 1;
  AddSurface(model, "empty", 0);
  AddTriangleSurface(model, "TAG_Weapon");
  AddTriangleSurface(model, "ORIGIN");
  int body = AddTriangleSurface(model, "body", 2);
  Surface& surface = model.surfaces[body];
  surface.collapseMap = {0, 0, 1};
  surface.minLodVertices = 2;
  surface.vertices[1].normal = {1, 0, 0};
  surface.vertices[1].texCoord[0] = 0.125f;
  surface.vertices[1].weights[0].offset = {4, 5, 6};
  int head = AddTriangleSurface(model, "head", 1);  // identity map, as with -nolod

  std::string path = Dir() + "/model.skb";
  VerboseOutput verbose(true);
  BaseFrameFile file;
  // The printed counts cover the whole model: 5 surfaces and 3 bones. The 12 vertices come from
  // four surfaces of three vertices each, even though only two surfaces are written.
  std::string printed = CaptureOutput([&] { file = WriteAndRead(model); });
  EXPECT_EQ(printed, "Saving baseframe to " + path + "\n   5 surfaces\n   3 bones\n  12 verts\nfile size: " +
                         std::to_string(file.endOffset) + "\n---------------------\n");

  // The stored name is the path cut to 63 characters.
  EXPECT_EQ(file.name, path.substr(0, 63));
  EXPECT_EQ(file.numBones, 3);
  // Bones start after a 92-byte header and take 76 bytes each, so surfaces start at 92 + 228 =
  // 320.
  EXPECT_EQ(file.surfacesOffset, 92 + 76 * 3);
  EXPECT_EQ(int64_t{file.endOffset}, static_cast<int64_t>(std::filesystem::file_size(path)));
  ASSERT_EQ(file.bones.size(), 3u);
  EXPECT_EQ(file.bones[0].parentIndex, -1);
  EXPECT_EQ(file.bones[2].parentIndex, 1);
  EXPECT_EQ(file.bones[1].flags, TorsoBoneFlag);
  EXPECT_EQ(file.bones[2].flags, LegBoneFlag | TorsoBoneFlag);
  EXPECT_EQ(file.bones[1].reserved, 0);
  EXPECT_EQ(file.bones[2].name, "bone2");

  // Of the five surfaces, only body and head come back. The vertex-less one, TAG_Weapon and ORIGIN
  // are all left out.
  ASSERT_EQ(file.numSurfaces, 2);
  const BaseFrameSurface& written = file.surfaces[0];
  EXPECT_EQ(written.name, "body");
  EXPECT_EQ(written.filePosition, file.surfacesOffset);
  EXPECT_EQ(written.numTriangles, 1);
  // The triangles come first, right after the 96-byte surface header: one triangle of three int32
  // values is 12 bytes.
  EXPECT_EQ(written.verticesOffset, 96 + 12);
  // Each vertex takes 24 bytes plus 20 per weight (an int32 bone, a float weight and a three-float
  // offset). Three one-weight vertices add 132, giving 240.
  EXPECT_EQ(written.collapseMapOffset, 96 + 12 + 3 * (24 + 20));
  EXPECT_EQ(written.minLodVertices, 2);
  EXPECT_EQ(written.collapseMap, (std::vector<int32_t>{0, 0, 1}));
  EXPECT_EQ(written.triangles, (std::vector<std::array<int32_t, 3>>{{0, 1, 2}}));
  EXPECT_EQ(written.vertices[1].normal, (Vec3{1, 0, 0}));
  EXPECT_EQ(written.vertices[1].texCoord[0], 0.125f);
  ASSERT_EQ(written.vertices[1].weights.size(), 1u);
  // The bone passed when the body surface was added (2) comes back as the vertex's bone, with full
  // weight.
  EXPECT_EQ(written.vertices[1].weights[0].boneIndex, 2);
  EXPECT_EQ(written.vertices[1].weights[0].weight, 1.0f);
  EXPECT_EQ(written.vertices[1].weights[0].offset, (Vec3{4, 5, 6}));
  EXPECT_EQ(file.surfaces[1].name, "head");
  // With an identity map, minLodVertices equals the vertex count.
  EXPECT_EQ(file.surfaces[1].collapseMap, (std::vector<int32_t>{0, 1, 2}));
  EXPECT_EQ(file.surfaces[1].minLodVertices, model.surfaces[head].numVertices);
}

// The cases sit on both sides of each limit. 8000 triangles in one surface are written and 8001
// are not. 64 surfaces in all pass when only 32 are written, while 33 written surfaces fail.
TEST_F(BaseFrameWriterTest, Limits) {
  struct Case {
    const char* what;
    int triangles;      // in the first surface
    int written;        // further written surfaces of one triangle
    int empty;          // further empty surfaces
    const char* fatal;  // "" when the file is written
  } cases[] = {
      {"8000 triangles", 8000, 0, 0, ""},
      {"8001 triangles", 8001, 0, 0, "too many faces\n"},
      {"64 surfaces", 1, 31, 32, ""},
      {"33 written surfaces", 1, 32, 0, "too many surfaces\n"},
  };
  for (const Case& c : cases) {
    SkeletalModel model = MakeModel(1, 1);
    int big = AddSurface(model, "big", 0);
    int a = AddVertex(model, {0, 0, 0}), b = AddVertex(model, {1, 0, 0}), d = AddVertex(model, {0, 1, 0});
    for (int t = 0; t < c.triangles; ++t) AddSurfaceTriangle(model, big, a, b, d);
    for (int s = 0; s < c.written; ++s) AddTriangleSurface(model, "part");
    for (int s = 0; s < c.empty; ++s) AddSurface(model, "empty", 100 + s);
    std::string path = Dir() + "/limits.skb";
    // The old file is removed first, so the exists check shows that this case wrote nothing, not
    // that an earlier case left a file.
    std::filesystem::remove(path);
    if (*c.fatal) {
      EXPECT_EQ(FatalMessage([&] { WriteBaseFrame(model, path, "origin"); }), c.fatal) << c.what;
      EXPECT_FALSE(std::filesystem::exists(path)) << c.what;
    } else {
      BaseFrameFile file = WriteAndRead(model);
      EXPECT_EQ(file.numSurfaces, 1 + c.written) << c.what;
      EXPECT_EQ(file.surfaces[0].numTriangles, c.triangles) << c.what;
    }
  }
}

TEST_F(BaseFrameWriterTest, SixtyFiveSurfacesStopBeforeAnyOutput) {
  SkeletalModel model = MakeModel(1, 1);
  for (int s = 0; s < 65; ++s) AddSurface(model, "empty", s);
  std::string printed = CaptureOutput([&] {
    EXPECT_EQ(FatalMessage([&] { WriteBaseFrame(model, Dir() + "/x.skb", "origin"); }), "too many surfaces\n");
  });
  // The surface count is checked before the "Saving baseframe" line, so nothing is printed.
  EXPECT_EQ(printed, "");
}

}  // namespace
