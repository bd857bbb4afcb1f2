// The 64-bit layouts of the three model files: offsets from the record sizes
// of each format, worked out by hand, and models whose files would pass the
// 32-bit offset fields, computed from counts without writing anything.
#include "compiler/write/file_layouts.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "tests/test_support.h"

using namespace corvask;

namespace {

class FileLayouts : public CompilerTest {};

// One surface of 4 vertices with 6 weights in all, 2 triangles and 3 bone
// references, beside 2 frames, 3 bones and 1 tag.
const SurfaceCounts kSmall{4, 6, 2, 3};

TEST_F(FileLayouts, SmallModelsAddUpFromTheRecordSizes) {
  FileLayout mds = LayOutMds(2, 3, 1, {kSmall, kSmall});
  EXPECT_EQ(mds.frames, 120);
  EXPECT_EQ(mds.bones, 120 + 2 * (52 + 12 * 3));
  EXPECT_EQ(mds.surfaces, 296 + 80 * 3);
  ASSERT_EQ(mds.surfaceOffsets.size(), 2u);
  const SurfaceOffsets& s = mds.surfaceOffsets[1];
  EXPECT_EQ(s.vertices, 176);
  EXPECT_EQ(s.triangles, 176 + 32 * 4 + 20 * 6);
  EXPECT_EQ(s.collapseMap, 424 + 12 * 2);
  EXPECT_EQ(s.boneRefs, 448 + 4 * 4);
  EXPECT_EQ(s.end, 464 + 4 * 3);
  EXPECT_EQ(mds.surfaceBytes, 2 * 476);
  EXPECT_EQ(mds.tags, 536 + 952);
  EXPECT_EQ(mds.end, 1488 + 72);

  FileLayout md4 = LayOutMd4(2, 3, {kSmall});
  EXPECT_EQ(md4.frames, 96);
  EXPECT_EQ(md4.lods, 96 + 2 * (56 + 48 * 3));
  EXPECT_EQ(md4.surfaces, 496 + 12);
  EXPECT_EQ(md4.surfaceOffsets[0].vertices, 168);
  EXPECT_EQ(md4.surfaceOffsets[0].triangles, 168 + 24 * 4 + 20 * 6);
  EXPECT_EQ(md4.surfaceOffsets[0].boneRefs, 384 + 12 * 2);
  EXPECT_EQ(md4.surfaceOffsets[0].end, 408 + 4 * 3);
  EXPECT_EQ(md4.end, 508 + 420);

  FileLayout skb = LayOutBaseFrame(3, {kSmall});
  EXPECT_EQ(skb.bones, 92);
  EXPECT_EQ(skb.surfaces, 92 + 76 * 3);
  EXPECT_EQ(skb.surfaceOffsets[0].triangles, 96);
  EXPECT_EQ(skb.surfaceOffsets[0].vertices, 96 + 12 * 2);
  EXPECT_EQ(skb.surfaceOffsets[0].collapseMap, 120 + 24 * 4 + 20 * 6);
  EXPECT_EQ(skb.surfaceOffsets[0].end, 336 + 4 * 4);
  EXPECT_EQ(skb.end, 320 + 352);
  CheckLayoutFits(skb, "small.skb", "base frame");  // no fatal error
}

// Frames whose total passes 2 GiB: the offsets after them are exact, and the
// check stops the build with the file's true size.
TEST_F(FileLayouts, FramesPastTwoGigabytesAreCaught) {
  struct Case {
    const char* what;
    FileLayout layout;
    int64_t afterFrames;  // the offset that follows the frames
    int64_t afterFramesExpected;
    const char* path;
    const char* format;
  };
  FileLayout mds = LayOutMds(1400000, 128, 2, {kSmall});
  FileLayout md4 = LayOutMd4(400000, 128, {kSmall});
  const Case cases[] = {
      {"MDS, 1,400,000 frames of 128 bones", mds, mds.bones, 120 + int64_t{1400000} * (52 + 12 * 128), "big.mds",
       "MDS"},
      {"MD4, 400,000 frames of 128 bones", md4, md4.lods, 96 + int64_t{400000} * (56 + 48 * 128), "big.md4",
       "MD4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.afterFrames, c.afterFramesExpected);
    EXPECT_GT(c.afterFrames, int64_t{INT32_MAX});
    EXPECT_GT(c.layout.end, c.afterFrames);
    EXPECT_EQ(FatalMessage([&] { CheckLayoutFits(c.layout, c.path, c.format); }),
              std::string(c.path) + " is too large for the " + c.format + " format (" +
                  std::to_string(c.layout.end) + " bytes)");
  }
  EXPECT_EQ(mds.end, 120 + int64_t{1400000} * 1588 + 80 * 128 + 476 + 72 * 2);
}

// The largest size a 32-bit field holds passes; 20 bytes more (one more
// weight) do not.
TEST_F(FileLayouts, TheLimitIsTheLargest32BitOffset) {
  SurfaceCounts counts{2, 107374170, 0, 0};
  FileLayout fits = LayOutBaseFrame(0, {counts});
  EXPECT_EQ(fits.end, int64_t{INT32_MAX} - 3);
  CheckLayoutFits(fits, "edge.skb", "base frame");
  ++counts.numWeights;
  FileLayout over = LayOutBaseFrame(0, {counts});
  EXPECT_EQ(FatalMessage([&] { CheckLayoutFits(over, "edge.skb", "base frame"); }),
            "edge.skb is too large for the base frame format (2147483664 bytes)");
}

}  // namespace
