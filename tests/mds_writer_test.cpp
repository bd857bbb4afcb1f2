// MDS writer: files are read back through the model file readers, which
// also check every offset and count, and compared field by field with the
// model they were written from.
#include "compiler/write/mds_writer.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <vector>

#include "compiler/console.h"
#include "compiler/write/bone_angles.h"
#include "tests/model_builder.h"
#include "tests/test_support.h"
#include "formats/model_files.h"

using namespace corvask;
using namespace common;

namespace {

// Fixture on CompilerTest, which supplies the Dir(), CaptureOutput, FatalMessage, WriteFile and
// ReadWholeFile helpers the tests below use.
class MdsWriterTest : public CompilerTest {
 protected:
  MdsFile WriteAndRead(SkeletalModel& model, const std::string& path, bool loop = false) {
    WriteMds(model, path, loop);
    MdsFile file;
    EXPECT_EQ(ReadMdsFile(FileSystemPath(path), file), "");
    return file;
  }
  // Uses the fixed name model.mds with loop off, so repeated calls in one test overwrite the same
  // file.
  MdsFile WriteAndRead(SkeletalModel& model) { return WriteAndRead(model, Dir() + "/model.mds"); }
};

TEST_F(MdsWriterTest, WritesEveryFieldOfASmallModel) {
  // Three bones over two frames: bone 0 is a root, and bones 1 and 2 are its children. Every count
  // and offset checked below therefore has a known value.
  SkeletalModel model = MakeModel(3, 2);
  CopyName(model.bones[2].name, "Bip01 Spine");
  model.bones[1].flags = TorsoBoneFlag;
  model.bones[1].torsoWeight = 0.4f;
  model.bones[2].flags = LegBoneFlag;
  model.bones[2].torsoWeight = 0.9f;  // not a torso bone: stored as 0
  model.torsoParent = 0;
  model.lodScale = 1.5f;
  model.lodBias = -1.0f;
  for (int f = 0; f < 2; ++f) {
    Frame& frame = model.frames[f];
    frame.boundsMin = {-1, -2, -3};
    frame.boundsMax = {3, 2, 1 + float(f)};
    frame.radius = 4 + f;
    frame.boneTransforms[1].origin = {0, 0, 2};
    frame.boneTransforms[2].origin = {3 * (1 + float(f)), 4 * (1 + float(f)), 0};
  }
  int s = AddTriangleSurface(model, "body", 1, 2, 1);
  Surface& surface = model.surfaces[s];
  surface.vertices[1].numWeights = 2;
  surface.vertices[1].weights[0] = {2, {1, 2, 3}, 0.25f};
  surface.vertices[1].weights[1] = {1, {4, 5, 6}, 0.75f};
  surface.vertices[2].normal = {0, 0, 1};
  surface.vertices[2].texCoord[0] = 0.5f;
  surface.vertices[2].texCoord[1] = 0.25f;
  surface.collapseMap = {0, 0, 1};
  surface.minLodVertices = 2;
  model.tags.push_back(Tag{});
  CopyName(model.tags[0].name, "Bip01 Spine");
  model.tags[0].parentBone = 1;
  model.numTags = 1;

  std::string path = Dir() + "/model.mds";
  std::string printed;
  MdsFile file;
  VerboseOutput verbose(true);
  // With verbose output on, the writer prints a summary; CaptureOutput collects everything printed
  // while the write and the read run.
  printed = CaptureOutput([&] { file = WriteAndRead(model, path); });
  EXPECT_EQ(printed, "Saving Vorthal Skeletal Model (MDS) to " + path + "\n   1 surfaces\n   3 bones\n   3 verts\n" +
                         "file size: " + std::to_string(file.endOffset) + "\n---------------------\n");

  // The name field holds at most the first 63 characters of the output path, and the writer stores
  // the same text back into model.name.
  EXPECT_EQ(file.name, path.substr(0, 63));
  EXPECT_EQ(std::string(model.name), path.substr(0, 63));
  EXPECT_EQ(file.lodScale, 1.5f);
  EXPECT_EQ(file.lodBias, -1.0f);
  EXPECT_EQ(file.numFrames, 2);
  EXPECT_EQ(file.numBones, 3);
  EXPECT_EQ(file.torsoParent, 0);
  // A 120-byte header, then each frame as 52 bytes plus 12 per bone: 120 + 2 × (52 + 36) = 296.
  EXPECT_EQ(file.bonesOffset, 120 + 2 * (52 + 12 * 3));
  // Bone records are 80 bytes each, so the surfaces start at 296 + 240 = 536.
  EXPECT_EQ(file.surfacesOffset, file.bonesOffset + 80 * 3);
  // A surface's endOffset counts from that surface's start, so the tags follow directly after the
  // single surface.
  EXPECT_EQ(file.tagsOffset, file.surfacesOffset + file.surfaces[0].endOffset);
  EXPECT_EQ(int64_t{file.endOffset}, static_cast<int64_t>(std::filesystem::file_size(path)));

  const MdsFrame& frame1 = file.frames[1];
  EXPECT_EQ(frame1.boundsMin, (Vec3{-1, -2, -3}));
  EXPECT_EQ(frame1.boundsMax, (Vec3{3, 2, 2}));
  // The center is the midpoint of min and max: ((-1+3)/2, (-2+2)/2, (-3+2)/2) = (1, 0, -0.5).
  EXPECT_EQ(frame1.boundsCenter, (Vec3{1, 0, -0.5f}));
  EXPECT_EQ(frame1.radius, 5.0f);
  EXPECT_EQ(frame1.pelvisOrigin, (Vec3{0, 0, 0}));  // no pelvis: bone 0

  ASSERT_EQ(file.bones.size(), 3u);
  EXPECT_EQ(file.bones[2].name, "Bip01 Spine");
  EXPECT_EQ(file.bones[0].parentIndex, -1);
  EXPECT_EQ(file.bones[2].parentIndex, 0);
  EXPECT_EQ(file.bones[1].torsoWeight, 0.4f);
  EXPECT_EQ(file.bones[2].torsoWeight, 0.0f);
  EXPECT_EQ(file.bones[2].parentDistance, 10.0f);  // frame 1, not frame 0's 5
  EXPECT_EQ(file.bones[1].parentDistance, 2.0f);

  ASSERT_EQ(file.surfaces.size(), 1u);
  const MdsSurface& written = file.surfaces[0];
  EXPECT_EQ(written.name, "body");
  EXPECT_EQ(written.shaderName, "");
  EXPECT_EQ(written.minLodVertices, 2);
  // headerOffset points from the surface back to the start of the file, hence the negative
  // surfacesOffset.
  EXPECT_EQ(written.headerOffset, -file.surfacesOffset);
  // A 176-byte surface header, then 32 bytes per vertex and 20 per weight: 176 + 3 × 32 + 4 × 20 =
  // 352.
  EXPECT_EQ(written.trianglesOffset, 176 + 3 * 32 + 4 * 20);
  ASSERT_EQ(written.vertices.size(), 3u);
  ASSERT_EQ(written.vertices[1].weights.size(), 2u);
  EXPECT_EQ(written.vertices[1].weights[0].boneIndex, 2);
  EXPECT_EQ(written.vertices[1].weights[0].weight, 0.25f);
  EXPECT_EQ(written.vertices[1].weights[0].offset, (Vec3{1, 2, 3}));
  EXPECT_EQ(written.vertices[1].weights[1].boneIndex, 1);
  EXPECT_EQ(written.vertices[2].normal, (Vec3{0, 0, 1}));
  EXPECT_EQ(written.vertices[2].texCoord[0], 0.5f);
  EXPECT_EQ(written.vertices[2].texCoord[1], 0.25f);
  EXPECT_EQ(written.triangles, (std::vector<std::array<int32_t, 3>>{{0, 1, 2}}));
  EXPECT_EQ(written.collapseMap, (std::vector<int32_t>{0, 0, 1}));
  // Bones 1 and 2 carry the weights, and their common parent, bone 0, is listed first.
  EXPECT_EQ(written.boneRefs, (std::vector<int32_t>{0, 1, 2}));

  ASSERT_EQ(file.tags.size(), 1u);
  EXPECT_EQ(file.tags[0].name, "Bip01 Spine");
  EXPECT_EQ(file.tags[0].torsoWeight, 0.4f);
  EXPECT_EQ(file.tags[0].boneIndex, 2);
}

TEST_F(MdsWriterTest, LoopLeavesOutTheLastOfSeveralFrames) {
  struct Case {
    int frames;
    bool loop;
    int written;
  } cases[] = {{10, true, 9}, {1, true, 1}, {10, false, 10}};
  for (const Case& c : cases) {
    SkeletalModel model = MakeModel(2, c.frames);
    // Bone 1 rises one unit per frame (z = 1 + f), so the last written frame's distance equals the
    // written count. For example, ten looped frames end at frame 8, which gives 9.
    for (int f = 0; f < c.frames; ++f) model.frames[f].boneTransforms[1].origin = {0, 0, 1 + float(f)};
    AddTriangleSurface(model, "body", 0, 1, 1);
    MdsFile file = WriteAndRead(model, Dir() + "/model.mds", c.loop);
    EXPECT_EQ(file.numFrames, c.written);
    // The bone table carries the distances of the last written frame.
    EXPECT_EQ(file.bones[1].parentDistance, float(c.written));
  }
}

TEST_F(MdsWriterTest, SkipsEmptyAndTagSurfaces) {
  SkeletalModel model = MakeModel(1, 1);
  // Material 0 with no triangles: this surface has no vertices.
  AddSurface(model, "empty", 0);
  AddTriangleSurface(model, "tag_weapon", 0, 0, 0);
  AddTriangleSurface(model, "TAG_caps", 0, 0, 0);  // the writer's test is exact-case
  AddTriangleSurface(model, "h_head", 0, 0, 0);    // kept: not a body model
  MdsFile file = WriteAndRead(model);
  // Of the four surfaces, the empty one and "tag_weapon" are dropped.
  ASSERT_EQ(file.numSurfaces, 2);
  EXPECT_EQ(file.surfaces[0].name, "TAG_caps");
  EXPECT_EQ(file.surfaces[1].name, "h_head");

  // Once the model is flagged as a body model, "h_head" is dropped as well.
  model.isBodyModel = 1;
  file = WriteAndRead(model);
  ASSERT_EQ(file.numSurfaces, 1);
  EXPECT_EQ(file.surfaces[0].name, "TAG_caps");
}

TEST_F(MdsWriterTest, BoneReferencesListAncestorsFirst) {
  // 0 root; 1 child of 0; 2 child of 1; 3 child of 2; 4 child of 0.
  struct Case {
    const char* bone2Name;
    int torsoParent;
    std::vector<int32_t> refs;
    int bone2Parent;
  } cases[] = {
      {"bone2", 0, {0, 1, 2, 3}, 1},
      {"bone2", 4, {0, 4, 1, 2, 3}, 1},
      {"bone2", -1, {0, 1, 2, 3}, 1},          // a root torso parent adds nothing
      {"BIP01 PELVIS", -1, {2, 3}, -1},        // the pelvis becomes a root
      {"BIP01 PELVIS", 4, {0, 4, 2, 3}, -1},
  };
  for (const Case& c : cases) {
    SkeletalModel model = MakeModel(5, 1);
    model.bones[2].parentIndex = 1;
    model.bones[3].parentIndex = 2;
    CopyName(model.bones[2].name, c.bone2Name);
    model.torsoParent = c.torsoParent;
    // All three corners hang on bone 3, whose chain runs 3, 2, 1, 0. With torso parent 4, that
    // bone and its parent 0 come in ahead of 1.
    AddTriangleSurface(model, "body", 3, 3, 3);
    MdsFile file = WriteAndRead(model);
    ASSERT_EQ(file.surfaces.size(), 1u);
    EXPECT_EQ(file.surfaces[0].boneRefs, c.refs) << c.bone2Name << " " << c.torsoParent;
    // Naming bone 2 "BIP01 PELVIS" cuts it from bone 1 in the written bone table, so 0 and 1 leave
    // the list unless the torso parent's chain brings 0 back.
    EXPECT_EQ(file.bones[2].parentIndex, c.bone2Parent);
    // The torso parent is written unchanged in every case.
    EXPECT_EQ(file.torsoParent, c.torsoParent);
  }
}

TEST_F(MdsWriterTest, BadBoneReferencesStopTheBuild) {
  // A parent loop or a weight naming no bone would otherwise recurse without
  // end or read outside the bone list.
  SkeletalModel loop = MakeModel(3, 1);
  loop.bones[1].parentIndex = 2;
  loop.bones[2].parentIndex = 1;
  AddTriangleSurface(loop, "body", 2, 2, 2);
  // Bones 1 and 2 name each other as parent, and the report names bone 1 by index and name.
  EXPECT_EQ(FatalMessage([&] { WriteMds(loop, Dir() + "/loop.mds", false); }), "Bone 1 (bone1) is in a parent loop\n");

  SkeletalModel stray = MakeModel(2, 1);
  // The middle corner hangs on bone 5 of a two-bone model.
  AddTriangleSurface(stray, "body", 0, 5, 0);
  EXPECT_EQ(FatalMessage([&] { WriteMds(stray, Dir() + "/stray.mds", false); }),
            "bone index 5 out of range (2 bones)\n");
}

TEST_F(MdsWriterTest, EncodesOrientationAndParentDirection) {
  SkeletalModel model = MakeModel(4, 1);
  CopyName(model.bones[2].name, "tag_hand");
  CopyName(model.bones[3].name, "TAG_hand");
  for (BoneTransform& t : model.frames[0].boneTransforms) {
    t.axisX = {0, 1, 0};  // a quarter turn about z
    t.axisY = {-1, 0, 0};
    t.axisZ = {0, 0, 1};
    t.origin = {0, 0, 1};  // straight above bone 0
  }
  // Bone 0 goes back to the origin, so bone 1 sits one unit above it.
  model.frames[0].boneTransforms[0].origin = {0, 0, 0};
  AddTriangleSurface(model, "body", 1, 2, 3);
  MdsFile file = WriteAndRead(model);

  const std::vector<MdsCompressedBone>& bones = file.frames[0].bones;
  // Other bones take the axes as columns (forward (0, -1, 0), yaw 270);
  // "tag_" bones, exact case, as rows (forward (0, 1, 0), yaw 90).
  const uint16_t yaw[4] = {49152, 49152, 16384, 49152};
  // Only bone 2 gets flag 1, because its "tag_" prefix is lower case; bone 3, named "TAG_hand",
  // gets neither the flag nor the row reading.
  const int32_t flags[4] = {0, 0, 1, 0};
  for (int b = 0; b < 4; ++b) {
    EXPECT_EQ(bones[b].orientation[0], 0) << b;
    EXPECT_EQ(bones[b].orientation[1], yaw[b]) << b;
    EXPECT_EQ(bones[b].orientation[2], 0) << b;
    EXPECT_EQ(file.bones[b].flags, flags[b]) << b;
  }
  // The root has no parent, so its direction and distance stay zero.
  EXPECT_EQ(bones[0].parentDirection[0], 0);
  EXPECT_EQ(bones[0].parentDirection[1], 0);
  EXPECT_EQ(file.bones[0].parentDistance, 0.0f);
  // Straight up is pitch -90 degrees, which is stored as 49152, at distance 1.
  EXPECT_EQ(bones[1].parentDirection[0], 49152);
  EXPECT_EQ(bones[1].parentDirection[1], 0);
  EXPECT_EQ(file.bones[1].parentDistance, 1.0f);
}

// Bones that hold still for some frames, move, and come back: every frame
// carries its own conversion, and the parent distance is the last frame's.
TEST_F(MdsWriterTest, EveryFrameEncodesItsOwnPose) {
  const int kFrames = 6;
  SkeletalModel model = MakeModel(2, kFrames);
  // Frames 0, 1, 3 and 4 share a turn, while frames 2 and 5 differ. Each frame's stored angles are
  // then checked against its own pose rather than a neighbour's.
  const float turns[kFrames] = {0.3f, 0.3f, 1.1f, 0.3f, 0.3f, -2.0f};
  const float heights[kFrames] = {1, 2, 2, 1, 1, 3};
  for (int f = 0; f < kFrames; ++f) {
    BoneTransform& t = model.frames[f].boneTransforms[1];
    float c = std::cos(turns[f]), s = std::sin(turns[f]);
    t.axisX = {c, s, 0.2f};
    t.axisY = {-s, c, 0};
    t.axisZ = {0, 0, 1};
    t.origin = {0.5f, -0.25f, heights[f]};
  }
  AddTriangleSurface(model, "body", 0, 1, 1);
  MdsFile file = WriteAndRead(model);

  ASSERT_EQ(file.frames.size(), static_cast<size_t>(kFrames));
  for (int f = 0; f < kFrames; ++f) {
    SCOPED_TRACE(f);
    const BoneTransform& t = model.frames[f].boneTransforms[1];
    Mat3 columns;
    // The expected angles come from a matrix whose columns are the bone's axes: row r holds
    // component r of axisX, axisY and axisZ. This is the reading used for bones without the "tag_"
    // prefix.
    for (int r = 0; r < 3; ++r) columns.row[r] = Vec3{t.axisX[r], t.axisY[r], t.axisZ[r]};
    Vec3 angles = MatrixToAngles(columns);
    Vec3 d = t.origin;
    // Bone 0 stays at the origin, so the offset to the parent is the origin itself. Normalizing it
    // leaves only the direction, and the length goes to parentDistance.
    Normalize(d);
    Vec3 direction = VectorToAngles(d);
    const MdsCompressedBone& bone = file.frames[f].bones[1];
    EXPECT_EQ(bone.orientation[0], AngleToShort(angles[PITCH]));
    EXPECT_EQ(bone.orientation[1], AngleToShort(angles[YAW]));
    EXPECT_EQ(bone.orientation[2], AngleToShort(angles[ROLL]));
    EXPECT_EQ(bone.parentDirection[0], AngleToShort(direction[PITCH]));
    EXPECT_EQ(bone.parentDirection[1], AngleToShort(direction[YAW]));
  }
  // The last frame's origin is (0.5, -0.25, 3), which gives sqrt(0.25 + 0.0625 + 9), about 3.01.
  EXPECT_FLOAT_EQ(file.bones[1].parentDistance, std::sqrt(0.25f + 0.0625f + 9.0f));
}

TEST_F(MdsWriterTest, TablesGrowWithTheModel) {
  // 130 bones all used by one surface, and 40 entries in the surface list of
  // which 32 are written.
  SkeletalModel model = MakeModel(130, 1);
  int body = AddSurface(model, "body", 0);
  // Triangle b uses bones b, b+1 and b+2, so b from 0 to 127 touches all 130 bones.
  for (int b = 0; b + 2 < 130; ++b) {
    int first = AddVertex(model, {0, 0, 0}, b);
    int second = AddVertex(model, {1, 0, 0}, b + 1);
    int third = AddVertex(model, {0, 1, 0}, b + 2);
    AddSurfaceTriangle(model, body, first, second, third);
  }
  for (int s = 1; s < 40; ++s) {
    if (s % 5 == 0) {
      AddSurface(model, "empty", s);
    } else if (s % 5 == 1) {
      AddTriangleSurface(model, "tag_x", 0, 0, 0);
    } else {
      AddTriangleSurface(model, "part", 1, 1, 1);
    }
  }
  MdsFile file = WriteAndRead(model);
  EXPECT_EQ(file.numBones, 130);
  EXPECT_EQ(file.numSurfaces, 1 + 24);
  EXPECT_EQ(file.surfaces[0].boneRefs.size(), 130u);
}

TEST_F(MdsWriterTest, StopsAtTheThirtyThirdWrittenSurface) {
  struct Case {
    const char* extraName;
    bool fails;
  } cases[] = {{"part", true}, {"tag_late", true}, {"", false}};
  for (const Case& c : cases) {
    SkeletalModel model = MakeModel(1, 1);
    // These 32 surfaces are all written, which reaches the limit.
    for (int s = 0; s < 32; ++s) AddTriangleSurface(model, "part", 0, 0, 0);
    if (*c.extraName) {
      AddTriangleSurface(model, c.extraName, 0, 0, 0);
    } else {
      AddSurface(model, "empty", 99);  // empty surfaces never count
    }
    std::string path = Dir() + "/many.mds";
    // After 32 written surfaces, any further non-empty surface stops the build, even one named
    // like a tag surface, which would otherwise be skipped.
    if (c.fails) {
      EXPECT_EQ(FatalMessage([&] { WriteMds(model, path, false); }), "too many surfaces\n") << c.extraName;
    } else {
      EXPECT_EQ(WriteAndRead(model, path).numSurfaces, 32);
    }
  }
}

TEST_F(MdsWriterTest, TagTorsoWeightAndBoneLookup) {
  SkeletalModel model = MakeModel(3, 1);
  CopyName(model.bones[1].name, "tag_head");
  CopyName(model.bones[2].name, "tag_root");
  // Bone 0 is the only torso bone, with weight 0.5.
  model.bones[0].flags = TorsoBoneFlag;
  model.bones[0].torsoWeight = 0.5f;
  AddTriangleSurface(model, "body", 0, 0, 0);
  model.tags.resize(2);
  model.numTags = 2;
  CopyName(model.tags[0].name, "tag_head");
  model.tags[0].parentBone = 0;
  CopyName(model.tags[1].name, "tag_root");
  // A tag with no parent bone gets torso weight 0. Both tags still find their bone index by name,
  // giving 1 and 2.
  model.tags[1].parentBone = -1;  // its bone was a root
  MdsFile file = WriteAndRead(model);
  ASSERT_EQ(file.tags.size(), 2u);
  EXPECT_EQ(file.tags[0].torsoWeight, 0.5f);
  EXPECT_EQ(file.tags[0].boneIndex, 1);
  EXPECT_EQ(file.tags[1].torsoWeight, 0.0f);
  EXPECT_EQ(file.tags[1].boneIndex, 2);

  CopyName(model.tags[1].name, "TAG_ROOT");  // the lookup is exact-case
  // A tag name that matches no bone stops the build, and the message quotes the name.
  EXPECT_EQ(FatalMessage([&] { WriteMds(model, Dir() + "/bad.mds", false); }),
            "couldn't find tag \"TAG_ROOT\" in bones\n");
}

TEST_F(MdsWriterTest, FailedWriteKeepsTheEarlierFile) {
  // An earlier file stands at the destination, with known contents.
  std::string path = WriteFile("out/hero.mds", "earlier build");
  SkeletalModel model = MakeModel(1, 1);
  AddTriangleSurface(model, "body", 0, 0, 0);
  model.tags.resize(1);
  model.numTags = 1;
  CopyName(model.tags[0].name, "tag_missing");
  // The unknown tag name stops this write partway.
  FatalMessage([&] { WriteMds(model, path, false); });
  // The earlier contents survive, and the loop below confirms that no other file was left in out.
  EXPECT_EQ(ReadWholeFile(path), "earlier build");
  int entries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(Dir() + "/out")) {
    EXPECT_EQ(entry.path().filename(), "hero.mds");
    ++entries;
  }
  EXPECT_EQ(entries, 1);

  model.numTags = 0;
  model.tags.clear();
  EXPECT_EQ(WriteAndRead(model, path).numSurfaces, 1);  // a good build replaces it
}

TEST_F(MdsWriterTest, OpenFailureNamesTheDestination) {
  // The temporary file's name is the destination's and 8 characters more: a
  // destination name of 250 characters makes it too long to create.
  SkeletalModel model = MakeModel(1, 1);
  AddTriangleSurface(model, "body", 0, 0, 0);
  std::string path = Dir() + "/" + std::string(246, 'h') + ".mds";
  std::string message = FatalMessage([&] { WriteMds(model, path, false); });
  // The message names the destination, not the temporary file, followed by the system's text for
  // ENAMETOOLONG.
  EXPECT_EQ(message, "Error opening " + path + ": " + std::strerror(ENAMETOOLONG));
  // The failed open leaves nothing behind in Dir().
  EXPECT_TRUE(std::filesystem::is_empty(Dir()));
}

TEST_F(MdsWriterTest, PathTextGoesIntoTheNameField) {
  // Backslashes stay in the name; the file lands where the file system reads
  // them as separators.
  std::string path = Dir() + "\\sub\\x.mds";
  SkeletalModel model = MakeModel(1, 1);
  AddTriangleSurface(model, "body", 0, 0, 0);
  MdsFile file = WriteAndRead(model, path);
  // The name field keeps the backslashes as given, cut to 63 characters.
  EXPECT_EQ(file.name, path.substr(0, 63));
  EXPECT_TRUE(std::filesystem::exists(Dir() + "/sub/x.mds"));
}

}  // namespace
