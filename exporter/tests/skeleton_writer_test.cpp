// The skeleton text file of a small scene, compared line by line with a
// hand-written file.
#include <fstream>
#include <sstream>

#include "exporter/tests/plugin_harness.h"

namespace {

using SkeletonWriter = PluginTest;

TEST_F(SkeletonWriter, SmallSceneMatchesTheHandWrittenFile) {
  std::ifstream in(TAVLIN_TEST_DATA "/moving_triangle.json");
  std::stringstream scene;
  scene << in.rdbuf();
  AnswerNoCompile();
  ASSERT_EQ(Export(scene.str()), 1);
  std::vector<std::string> written = FileLines(Target());
  std::vector<std::string> expected = FileLines(TAVLIN_TEST_DATA "/moving_triangle.skl");
  ASSERT_FALSE(expected.empty());
  for (size_t i = 0; i < std::max(written.size(), expected.size()); ++i) {
    ASSERT_EQ(i < written.size() ? written[i] : "(end of file)",
              i < expected.size() ? expected[i] : "(end of file)")
        << "line " << i + 1;
  }
}

}  // namespace
