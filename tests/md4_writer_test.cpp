// MD4 writer: files are read back through the model file readers and
// compared field by field with the model they were written from.
#include "compiler/write/md4_writer.h"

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

class Md4WriterTest : public CompilerTest {
 protected:
  // Writes the model and reads the file back through the MD4 reader, which must report no error.
  // `loop` is passed through to WriteMd4.
  Md4File WriteAndRead(SkeletalModel& model, const std::string& path, bool loop = false) {
    WriteMd4(model, path, loop);
    Md4File file;
    EXPECT_EQ(ReadMd4File(FileSystemPath(path), file), "");
    return file;
  }
  // This overload writes to model.md4 in the scratch directory without looping.
  Md4File WriteAndRead(SkeletalModel& model) { return WriteAndRead(model, Dir() + "/model.md4"); }
};

TEST_F(Md4WriterTest, WritesFramesAndSurfaces) {
  SkeletalModel model = MakeModel(8, 2);
  model.frames[1].boneTransforms[3].origin = {1, 2, 3};
  model.frames[1].boundsMin = {-1, -1, -1};
  model.frames[1].boundsMax = {1, 3, 5};
  model.frames[1].radius = 6;
  AddSurface(model, "empty", 0);
  // The vertices use bones 5, 2 and 5, and vertex 2 then gains a second weight on bone 7. In order
  // of first use the bone references are 5, 2, 7.
  int s = AddTriangleSurface(model, "tag_weapon", 5, 2, 5);  // tag surfaces are written too
  Surface& surface = model.surfaces[s];
  surface.vertices[2].numWeights = 2;
  surface.vertices[2].weights[1] = {7, {1, 2, 3}, 0.5f};
  surface.vertices[0].normal = {0, 1, 0};
  surface.vertices[0].texCoord[1] = 0.75f;
  AddTriangleSurface(model, "origin", 0, 0, 0);

  std::string path = Dir() + "/model.md4";
  VerboseOutput verbose(true);
  Md4File file;
  std::string printed = CaptureOutput([&] { file = WriteAndRead(model, path); });
  // The verbose surface count is the model's, empty surfaces included.
  EXPECT_EQ(printed, "Saving MD4 to " + path + "\n   3 surfaces\n   8 bones\n   6 verts\nfile size: " +
                         std::to_string(file.endOffset) + "\n---------------------\n");

  // The stored model name is the path cut to 63 characters.
  EXPECT_EQ(file.name, path.substr(0, 63));
  EXPECT_EQ(file.numFrames, 2);
  EXPECT_EQ(file.numBones, 8);
  EXPECT_EQ(file.numLods, 1);
  // The header is 96 bytes, and each frame takes 56 bytes plus 48 per bone: 96 + 2 × (56 + 384) =
  // 976.
  EXPECT_EQ(file.lodsOffset, 96 + 2 * (56 + 48 * 8));
  EXPECT_EQ(int64_t{file.endOffset}, static_cast<int64_t>(std::filesystem::file_size(path)));

  const Md4Frame& frame = file.frames[1];
  EXPECT_EQ(frame.boundsMax, (Vec3{1, 3, 5}));
  // The centre is the midpoint of the bounds (−1, −1, −1) and (1, 3, 5), which is (0, 1, 2).
  EXPECT_EQ(frame.boundsCenter, (Vec3{0, 1, 2}));
  EXPECT_EQ(frame.radius, 6.0f);
  // Each bone is written as three rows of four numbers: the identity rotation, with the origin (1,
  // 2, 3) in the last column.
  const std::array<float, 12> rows = {1, 0, 0, 1, 0, 1, 0, 2, 0, 0, 1, 3};
  EXPECT_EQ(frame.bones[3], rows);

  ASSERT_EQ(file.lods.size(), 1u);
  const Md4Lod& lod = file.lods[0];
  // The empty surface is counted in the verbose output but not written, so the level of detail
  // holds only two surfaces.
  ASSERT_EQ(lod.numSurfaces, 2);
  // The first surface starts 12 bytes past the start of the level-of-detail block, and each
  // surface stores the negative of its own position.
  EXPECT_EQ(lod.surfaces[0].filePosition, file.lodsOffset + 12);
  EXPECT_EQ(lod.surfaces[0].headerOffset, -(file.lodsOffset + 12));
  EXPECT_EQ(lod.surfaces[1].headerOffset, -lod.surfaces[1].filePosition);
  const Md4Surface& tag = lod.surfaces[0];
  EXPECT_EQ(tag.name, "tag_weapon");
  EXPECT_EQ(tag.boneRefs, (std::vector<int32_t>{5, 2, 7}));  // order of first use
  // The offset is 168 plus 24 bytes per vertex plus 20 per weight. Three vertices with four
  // weights in all give 168 + 72 + 80 = 320.
  EXPECT_EQ(tag.trianglesOffset, 168 + 3 * 24 + 4 * 20);
  EXPECT_EQ(tag.vertices[0].normal, (Vec3{0, 1, 0}));
  EXPECT_EQ(tag.vertices[0].texCoord[1], 0.75f);
  ASSERT_EQ(tag.vertices[2].weights.size(), 2u);
  EXPECT_EQ(tag.vertices[2].weights[1].boneIndex, 7);
  EXPECT_EQ(tag.vertices[2].weights[1].weight, 0.5f);
  EXPECT_EQ(tag.vertices[2].weights[1].offset, (Vec3{1, 2, 3}));
  EXPECT_EQ(tag.triangles, (std::vector<std::array<int32_t, 3>>{{0, 1, 2}}));
  EXPECT_EQ(lod.surfaces[1].name, "origin");
}

TEST_F(Md4WriterTest, FrameNameIsTheFirstSixteenBytesOfTheName) {
  std::filesystem::path previous = std::filesystem::current_path();
  // Working in the scratch directory keeps the model path short, so the frame name comes from the
  // bare file name.
  std::filesystem::current_path(Dir());
  struct Case {
    const char* path;
    std::string frameName;
  } cases[] = {
      {"abcdef.md4", std::string("abcdef.md4") + std::string(6, '\0')},
      {"abcdefghijklmnop.md4", "abcdefghijklmnop"},  // no terminator
  };
  for (const Case& c : cases) {
    SkeletalModel model = MakeModel(1, 1);
    AddTriangleSurface(model, "body", 0, 0, 0);
    Md4File file = WriteAndRead(model, c.path);
    ASSERT_EQ(file.frames.size(), 1u);
    EXPECT_EQ(file.frames[0].frameName, c.frameName);
  }
  std::filesystem::current_path(previous);
}

TEST_F(Md4WriterTest, LoopLeavesOutTheLastFrame) {
  SkeletalModel model = MakeModel(1, 10);
  AddTriangleSurface(model, "body", 0, 0, 0);
  // Ten frames written with looping keep only nine.
  EXPECT_EQ(WriteAndRead(model, Dir() + "/model.md4", true).numFrames, 9);
}

TEST_F(Md4WriterTest, SurfaceLimits) {
  // 40 entries in the surface list (8 of them empty) and a surface using 130
  // bones are written; the 33rd non-empty surface stops the build.
  SkeletalModel model = MakeModel(130, 1);
  int wide = AddSurface(model, "wide", 0);
  // Triangles on bones b, b + 1 and b + 2 for b = 0, 3, …, 126 cover bones 0 to 128.
  for (int b = 0; b + 2 < 130; b += 3) {
    AddSurfaceTriangle(model, wide, AddVertex(model, {0, 0, 0}, b), AddVertex(model, {1, 0, 0}, b + 1),
                       AddVertex(model, {0, 1, 0}, b + 2));
  }
  // One more vertex on bone 129, together with vertex indices 0 and 1, brings the surface to 130
  // bones.
  AddSurfaceTriangle(model, wide, AddVertex(model, {0, 0, 0}, 129), 0, 1);
  // Entries 1 to 8 are empty and entries 9 to 39 hold one triangle each. With the wide surface
  // that makes 40 entries and 32 written surfaces.
  for (int s = 1; s < 40; ++s) {
    if (s <= 8) {
      AddSurface(model, "empty", s);
    } else {
      AddTriangleSurface(model, "part", 1, 1, 1);
    }
  }
  Md4File file = WriteAndRead(model);
  EXPECT_EQ(file.lods[0].numSurfaces, 32);
  EXPECT_EQ(file.lods[0].surfaces[0].boneRefs.size(), 130u);

  AddTriangleSurface(model, "one too many", 0, 0, 0);
  // A 33rd non-empty surface ends the build with this message and no file.
  EXPECT_EQ(FatalMessage([&] { WriteMd4(model, Dir() + "/many.md4", false); }), "too many surfaces\n");
  EXPECT_FALSE(std::filesystem::exists(Dir() + "/many.md4"));
}

}  // namespace
