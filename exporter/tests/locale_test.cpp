// The plug-in's numbers do not follow the host's locale: under a locale
// whose decimal separator is a comma, the dialogs show, read and the files
// carry the same numbers as under the C locale.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "exporter/tests/plugin_harness.h"

namespace {

bool DecimalComma() { return std::string(std::localeconv()->decimal_point) == ","; }

// Compiles the German locale into dir with localedef (from the locales
// package); answers whether the program ran.
bool CompileLocale(const std::string& dir) {
  std::string out = dir + "/de_DE.UTF-8";
  const char* argv[] = {"localedef", "-i", "de_DE", "-f", "UTF-8", out.c_str(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  int error = posix_spawnp(&pid, "localedef", &actions, nullptr, const_cast<char**>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) return false;
  int status = 0;
  waitpid(pid, &status, 0);
  return true;  // warnings give a non-zero status, yet the locale is made
}

// A German locale compiled once for this program, removed at its end.
struct CompiledLocale {
  std::string dir;
  bool made = false;
  CompiledLocale() {
    char pattern[] = "/tmp/tavlin_locale_XXXXXX";
    if (mkdtemp(pattern) == nullptr) return;
    dir = pattern;
    made = CompileLocale(dir);
  }
  ~CompiledLocale() {
    std::error_code ec;
    if (!dir.empty()) std::filesystem::remove_all(dir, ec);
  }
};

class CommaLocale : public PluginTest {
 protected:
  void SetUp() override {
    PluginTest::SetUp();
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"}) {
      if (std::setlocale(LC_ALL, name) != nullptr && DecimalComma()) return;
    }
    // None installed: make one.
    static CompiledLocale compiled;
    if (compiled.made) {
      setenv("LOCPATH", compiled.dir.c_str(), 1);
      usedLocPath_ = true;
      if (std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr && DecimalComma()) return;
    }
    std::setlocale(LC_ALL, "C");
    GTEST_SKIP() << "no locale with a decimal comma can be had here";
  }
  void TearDown() override {
    std::setlocale(LC_ALL, "C");
    if (usedLocPath_) unsetenv("LOCPATH");
    PluginTest::TearDown();
  }

 private:
  bool usedLocPath_ = false;
};

TEST_F(CommaLocale, FilesAndFieldsUseADecimalPoint) {
  ASSERT_TRUE(DecimalComma());
  std::ifstream in(TAVLIN_TEST_DATA "/moving_triangle.json");
  std::stringstream scene;
  scene << in.rdbuf();
  Answer({{"ANIM Export", {}, "OK"},
          {"MDS Compile", {}, "YES"},
          {"Level of Detail (LOD)", {{1019, "0.8"}, {1014, "-1.5"}}, "OK"}});
  ASSERT_EQ(Export(scene.str()), 1);

  // The fields are shown with a point and read as typed.
  for (const char* line : {"  field 1003 \"30\"", "  field 1004 \"30\"", "  field 1019 \"1.0\"",
                           "  field 1014 \"0.0\""}) {
    EXPECT_TRUE(WasShown(line)) << line;
  }
  std::vector<std::string> written = FileLines(Target());
  std::vector<std::string> expected = FileLines(TAVLIN_TEST_DATA "/moving_triangle.skl");
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(written, expected);
  std::vector<std::string> settings = FileLines(Dir() + "/model.skd");
  ASSERT_EQ(settings.size(), 16u);
  EXPECT_EQ(settings[13], "LODSCALE 0.8");
  EXPECT_EQ(settings[15], "LODBIAS -1.5");
}

TEST_F(CommaLocale, SpineWeightsUseADecimalPoint) {
  Answer({{"ANIM Export", {}, "OK"}, {"MDS Compile", {}, "YES"}, {"Level of Detail (LOD)", {}, "OK"}});
  ASSERT_EQ(Export(SceneJson("{\"name\": \"Bip01 Spine\"}, {\"name\": \"Bip01 Spine1\"}, {\"name\": \"Bip01 Spine2\"}")),
            1);
  std::vector<std::string> settings = FileLines(Dir() + "/model.skd");
  ASSERT_EQ(settings.size(), 18u);
  EXPECT_EQ(std::vector<std::string>(settings.begin() + 10, settings.begin() + 12),
            (std::vector<std::string>{"\"Bip01 Spine1\" 0.40", "\"Bip01 Spine2\" 0.74"}));
  EXPECT_EQ(settings[15], "LODSCALE 1.0");
  EXPECT_EQ(settings[17], "LODBIAS 0.0");
}

}  // namespace
