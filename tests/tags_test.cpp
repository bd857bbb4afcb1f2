/*
 * Checks BuildTags on small models made with the model builder. Bones whose names begin with
 * "tag_" in any letter case form the tag list. Each surface named that way is a marker triangle
 * whose frame, from ComputeTagFromTri, places the bone of that name in every frame, and the bone
 * is appended when no bone has the name. A surface named like the origin argument must also give a
 * frame but otherwise changes nothing. A marker that gives no frame ends in a fatal error. Output
 * and fatal messages are read through CaptureOutput and FatalMessage.
 */
#include "compiler/stages/tags.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "compiler/console.h"
#include "compiler/stages/bone_pruning.h"
#include "tests/model_builder.h"
#include "tests/test_support.h"

using namespace corvask;
using namespace common;

namespace {

class TagsTest : public CompilerTest {};

// Compares component by component within 1e-6, since offsets and axes that pass through
// normalisation or rotation need not come out exact.
void ExpectNear(const Vec3& actual, const Vec3& expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-6f);
  EXPECT_NEAR(actual.y, expected.y, 1e-6f);
  EXPECT_NEAR(actual.z, expected.z, 1e-6f);
}

// A marker surface over three vertices on bone 1 at (0,0,0), (2,0,0) and
// (0,1,0); bone 1 moves by (f, 0, 0) in frame f.
SkeletalModel MarkerModel(int numBones, int numFrames, const char* surfaceName) {
  SkeletalModel model = MakeModel(numBones, numFrames);
  for (int f = 0; f < numFrames; ++f) {
    model.frames[f].boneTransforms[1].origin = {static_cast<float>(f), 0, 0};
  }
  AddVertex(model, {0, 0, 0}, 1);
  AddVertex(model, {2, 0, 0}, 1);
  AddVertex(model, {0, 1, 0}, 1);
  int s = AddSurface(model, surfaceName, 0);
  // The sides are 2, √5 and 1, so the origin is corner 0, opposite the longest side 1. The x axis
  // follows side 0 as (1,0,0), the y axis follows side 2 from (0,1,0) to (0,0,0) as (0,-1,0), and
  // z = x × y = (0,0,-1).
  AddSurfaceTriangle(model, s, 0, 1, 2);
  return model;
}

TEST_F(TagsTest, TagBonesFormTheTagList) {
  SkeletalModel model = MakeModel(7, 1);
  CopyName(model.bones[3].name, "TAG_Hand");
  model.bones[3].parentIndex = -1;
  CopyName(model.bones[6].name, "tag_head");
  model.bones[6].parentIndex = 5;
  CopyName(model.bones[4].name, "tagless");

  BuildTags(model, "origin");

  // Only bones 3 and 6 qualify, and "tagless" is left out although it starts with "tag". The tags
  // keep bone order and copy each bone's parentIndex, including -1.
  ASSERT_EQ(model.numTags, 2);
  ASSERT_EQ(model.tags.size(), 2u);
  EXPECT_STREQ(model.tags[0].name, "TAG_Hand");
  EXPECT_EQ(model.tags[0].parentBone, -1);
  EXPECT_STREQ(model.tags[1].name, "tag_head");
  EXPECT_EQ(model.tags[1].parentBone, 5);
}

TEST_F(TagsTest, MarkerCreatesATagBoneThatFollowsEveryFrame) {
  VerboseOutput verbose(true);
  SkeletalModel model = MarkerModel(2, 3, "tag_weapon");

  std::string out = CaptureOutput([&] { BuildTags(model, "origin"); });

  // The message appears only under VerboseOutput(true). The created bone takes the next index, 2,
  // giving 3 bones, and it is not counted in numTags.
  EXPECT_EQ(out, "Created new bone tag_weapon.  Total bones 3.\n");
  ASSERT_EQ(model.numBones, 3);
  EXPECT_STREQ(model.bones[2].name, "tag_weapon");
  EXPECT_EQ(model.bones[2].flags, 0);
  EXPECT_EQ(model.numTags, 0);
  for (int f = 0; f < 3; ++f) {
    ASSERT_EQ(model.frames[f].boneTransforms.size(), 3u);
    const BoneTransform& t = model.frames[f].boneTransforms[2];
    // The origin follows bone 1's move of (f,0,0) in each frame, while the axes stay those of the
    // marker triangle.
    EXPECT_EQ(t.origin, (Vec3{static_cast<float>(f), 0, 0}));
    EXPECT_EQ(t.axisX, (Vec3{1, 0, 0}));
    EXPECT_EQ(t.axisY, (Vec3{0, -1, 0}));
    EXPECT_EQ(t.axisZ, (Vec3{0, 0, -1}));
  }
  // The last frame re-expresses the corners in the tag bone's axes, in the
  // surface's copies only.
  const Surface& marker = model.surfaces[0];
  // In frame 2 the tag bone sits at (2,0,0), and vertex 2 lies at (0,1,0) from bone 1 at (2,0,0),
  // that is (0,1,0) from the tag origin. Its dot product with axis y (0,-1,0) gives -1, hence
  // (0,-1,0).
  ExpectNear(marker.vertices[0].weights[0].offset, {0, 0, 0});
  ExpectNear(marker.vertices[1].weights[0].offset, {2, 0, 0});
  ExpectNear(marker.vertices[2].weights[0].offset, {0, -1, 0});
  // The copy keeps bone index 1 even though its offset is now in the tag bone's axes, and the
  // model's own vertex list is left as it was.
  EXPECT_EQ(marker.vertices[2].weights[0].boneIndex, 1);
  EXPECT_EQ(model.vertices[2].weights[0].offset, (Vec3{0, 1, 0}));
}

// A marker hung on another marker's tag bone sees that bone as the frame
// had it before any tag of the frame was placed, in every frame.
TEST_F(TagsTest, MarkersSeeTheFrameAsItWasBeforeAnyTagWasPlaced) {
  SkeletalModel model = MarkerModel(3, 3, "tag_a");
  // Renaming bone 2 to TAG_A makes the "tag_a" surface place that existing bone instead of
  // creating one, so only tag_b adds a bone, at index 3.
  CopyName(model.bones[2].name, "TAG_A");
  AddVertex(model, {5, 0, 0}, 2);
  AddVertex(model, {7, 0, 0}, 2);
  AddVertex(model, {5, 1, 0}, 2);
  AddSurfaceTriangle(model, AddSurface(model, "tag_b", 1), 3, 4, 5);

  BuildTags(model, "origin");

  ASSERT_EQ(model.numBones, 4);
  EXPECT_STREQ(model.bones[3].name, "tag_b");
  // Parent 2 comes from the tag_b corners, which all weigh on bone 2.
  EXPECT_EQ(model.bones[3].parentIndex, 2);
  for (int f = 0; f < 3; ++f) {
    SCOPED_TRACE(f);
    EXPECT_EQ(model.frames[f].boneTransforms[2].origin, (Vec3{static_cast<float>(f), 0, 0}));
    const BoneTransform& b = model.frames[f].boneTransforms[3];
    // Read from the placed bone 2 at (f,0,0) with x axis (1,0,0), this origin would be (5+f,0,0).
    // Staying at (5,0,0) in every frame shows that bone 2 was read as the frame had it before
    // placing.
    EXPECT_EQ(b.origin, (Vec3{5, 0, 0}));
    EXPECT_EQ(b.axisY, (Vec3{0, -1, 0}));
  }
}

TEST_F(TagsTest, CreatedBoneTakesTheHeaviestCornerWeight) {
  struct In {
    int bone;
    float weight;
  };
  struct Case {
    const char* what;
    In weights[3][2];
    int parent;
  };
  // Case 1: the heaviest weight is corner 2's 1.0 on bone 0. Case 2: bone 2's 0.7 on corner 0 and
  // bone 3's 0.7 on corner 1 tie, and the earlier one wins. Case 3: with no weight at all the
  // parent is -1.
  const Case cases[] = {
      {"heaviest", {{{1, 0.3f}, {2, 0.7f}}, {{3, 0.8f}, {0, 0.2f}}, {{0, 1}, {-1, 0}}}, 0},
      {"first of equal heaviest",
       {{{1, 0.3f}, {2, 0.7f}}, {{3, 0.7f}, {0, 0.3f}}, {{0, 0.5f}, {1, 0.5f}}},
       2},
      {"no weights", {{{-1, 0}, {-1, 0}}, {{-1, 0}, {-1, 0}}, {{-1, 0}, {-1, 0}}}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SkeletalModel model = MarkerModel(4, 1, "tag_weapon");
    for (int k = 0; k < 3; ++k) {
      SkinVertex& vertex = model.surfaces[0].vertices[k];
      // Clearing the count first leaves each corner with only the weights of the case. Entries
      // with bone -1 only pad the table.
      vertex.numWeights = 0;
      for (const In& in : c.weights[k]) {
        if (in.bone < 0) continue;
        vertex.weights[vertex.numWeights++] = {in.bone, {}, in.weight};
      }
    }

    BuildTags(model, "origin");

    ASSERT_EQ(model.numBones, 5);
    EXPECT_EQ(model.bones[4].parentIndex, c.parent);
  }
}

// An existing tag bone takes the first weight's bone of the surface vertex
// found at its own index in the corner list read flat; positions past the
// corners read as surface vertex 0.
TEST_F(TagsTest, ExistingTagBoneParentComesFromTheFlatCornerList) {
  struct Case {
    int tagBone;
    int triangles;
    int parent;
  };
  // The flat list is 0,1,2 or, with the second triangle, 0,1,2,0,1,3. Bone 1 reads vertex 1,
  // giving bone 3, and bone 2 reads vertex 2, giving bone 4. With one triangle, bone 5 is past the
  // three corners and reads vertex 0, giving bone 2. With two triangles, position 5 is vertex 3,
  // giving bone 6. Bone 6 is past all six corners and reads vertex 0, giving bone 2.
  const Case cases[] = {{1, 1, 3}, {2, 1, 4}, {5, 1, 2}, {5, 2, 6}, {6, 2, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "bone " << c.tagBone << ", triangles " << c.triangles);
    SkeletalModel model = MarkerModel(8, 1, "Tag_Gun");
    AddVertex(model, {1, 1, 1}, 1);
    if (c.triangles == 2) AddSurfaceTriangle(model, 0, 0, 1, 3);
    // Surface "Tag_Gun" matches this bone despite the case difference, so no bone is created and
    // the count stays 8.
    CopyName(model.bones[c.tagBone].name, "tag_gun");
    // Surface vertices 0 .. 3 hang first on bones 2, 3, 4, 6.
    const int firstBones[] = {2, 3, 4, 6};
    for (int v = 0; v < model.surfaces[0].numVertices; ++v) {
      model.surfaces[0].vertices[v].weights[0].boneIndex = firstBones[v];
    }

    BuildTags(model, "origin");

    EXPECT_EQ(model.numBones, 8);
    EXPECT_EQ(model.bones[c.tagBone].parentIndex, c.parent);
  }
}

// Markers without a strictly longest side or with equal shorter sides, as
// artists often draw them: ties go to the first side in side order (side 0
// runs from corner 0 to corner 1, side 1 from 1 to 2, side 2 from 2 to 0).
TEST_F(TagsTest, MarkersWithTiedSidesStillGiveAFrame) {
  struct Case {
    const char* what;
    Vec3 corners[3];
    Vec3 origin;
    Vec3 shortSide;
  };
  // Two longest sides equal: sides 0 and 2 are both 5, and side 0 counts as longest, so the origin
  // is corner 2 at (3,4,0). Side 2 is then the middle side, and side 1, from (5,0,0) to (3,4,0),
  // is the short side (-2,4,0). Equilateral: the origin is corner 2, and the short side is side 2,
  // from (0,0,1) to (1,0,0).
  const Case cases[] = {
      {"right isosceles", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 0, 0}, {0, -1, 0}},
      {"two longest sides equal", {{0, 0, 0}, {5, 0, 0}, {3, 4, 0}}, {3, 4, 0}, {-2, 4, 0}},
      {"equilateral", {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {0, 0, 1}, {1, 0, -1}},
      {"strict sides", {{0, 0, 0}, {2, 0, 0}, {0, 1, 0}}, {0, 0, 0}, {0, -1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SkeletalModel model = MakeModel(1, 1);
    for (const Vec3& corner : c.corners) AddVertex(model, corner);
    AddSurfaceTriangle(model, AddSurface(model, "tag_tied", 0), 0, 1, 2);

    BuildTags(model, "origin");

    const BoneTransform& t = model.frames[0].boneTransforms[1];
    EXPECT_EQ(t.origin, c.origin);
    Vec3 y = c.shortSide;
    Normalize(y);
    ExpectNear(t.axisY, y);
    // The middle side need not be perpendicular to the short one; in the second case their dot
    // product is -10. So x is checked only for being a unit vector at right angles to y, with z =
    // x × y.
    EXPECT_NEAR(Dot(t.axisX, t.axisY), 0.0f, 1e-6f);
    EXPECT_NEAR(VectorLength(t.axisX), 1.0f, 1e-6f);
    ExpectNear(Cross(t.axisX, t.axisY), t.axisZ);
  }
}

TEST_F(TagsTest, MarkersWithoutAFrameAreFatal) {
  struct Case {
    const char* what;
    const char* surface;
    const char* origin;
    bool coincide;
    bool noTriangles;
  };
  const Case cases[] = {
      {"tag with coincident corners", "tag_weapon", "origin", true, false},
      {"tag without triangles", "tag_weapon", "origin", false, true},
      {"origin marker", "Origin", "origin", true, false},
      {"renamed origin marker", "root", "ROOT", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Verbose output is on so that ComputeTagFromTri prints its reason, which otherwise stays
    // silent.
    VerboseOutput verbose(true);
    SkeletalModel model = MarkerModel(2, 2, c.surface);
    // Moving vertex 2 onto vertex 1 makes side 1 zero length. The origin cases use this too, which
    // shows the origin marker is checked like any tag.
    if (c.coincide) model.vertices[2].weights[0].offset = {2, 0, 0};
    if (c.noTriangles) {
      // An empty surface keeps only its name, so there is no triangle to read, and the same
      // zero-length-side message is expected.
      model.surfaces[0] = Surface{};
      CopyName(model.surfaces[0].name, c.surface);
    }
    std::string message;
    // FatalMessage catches the error inside the capture, so the capture ends normally and both
    // texts are kept.
    std::string out = CaptureOutput([&] { message = FatalMessage([&] { BuildTags(model, c.origin); }); });
    EXPECT_EQ(message, "Cannot create Tag \"" + std::string(c.surface) + "\"\n");
    EXPECT_NE(out.find("ComputeTagFromTri: Triangle has a zero length side, aborting\n"),
              std::string::npos);
  }
}

TEST_F(TagsTest, ValidOriginMarkerChangesNothing) {
  // "ORIGIN" matches the origin argument "origin" regardless of case. A well-formed marker adds no
  // bone and leaves surface offsets and frame transforms as they were.
  SkeletalModel model = MarkerModel(2, 2, "ORIGIN");
  SkeletalModel before = model;
  BuildTags(model, "origin");
  EXPECT_EQ(model.numBones, 2);
  EXPECT_EQ(model.surfaces[0].vertices[1].weights[0].offset,
            before.surfaces[0].vertices[1].weights[0].offset);
  EXPECT_EQ(model.frames[1].boneTransforms[1].origin, before.frames[1].boneTransforms[1].origin);
}

// Tables grow with the model: created tag bones take a model past 256 bones,
// and more than 128 bones may be tags; pruning then handles every bone.
TEST_F(TagsTest, BoneAndTagListsGrowWithTheModel) {
  SkeletalModel model = MarkerModel(MAX_BONES, 2, "tag_extra");
  // Renames the 130 bones 2 to 131 to tag_2 .. tag_131.
  for (int b = 2; b < 2 + 130; ++b) {
    char name[NAME_SIZE];
    std::snprintf(name, sizeof name, "tag_%d", b);
    CopyName(model.bones[b].name, name);
  }

  BuildTags(model, "origin");
  PruneBones(model, "origin", false);

  EXPECT_EQ(model.numTags, 130);
  // Bones 0 and 1, the 130 tags and the created bone stay.
  ASSERT_EQ(model.numBones, 133);
  EXPECT_STREQ(model.bones[132].name, "tag_extra");
  EXPECT_EQ(model.frames[1].boneTransforms.size(), 133u);
  // The created bone moves from index MAX_BONES down to 132, and its frame data moves with it, so
  // frame 1 still shows bone 1's (1,0,0).
  EXPECT_EQ(model.frames[1].boneTransforms[132].origin, (Vec3{1, 0, 0}));
}

}  // namespace
