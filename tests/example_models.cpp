// Compiling example characters for the inspection tests.
#include "tests/example_models.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "formats/model_files.h"
#include "tests/test_support.h"

using namespace corvask;

// Makes the source pair, runs the compiler with -force and the given options, and returns the path
// whose extension matches the chosen format. Any failure is recorded with ADD_FAILURE and returns
// "", so the calling test goes on.
std::string CompileExampleModel(const std::string& dir, const std::string& name,
                                const std::vector<std::string>& generatorArgs, const std::vector<std::string>& options) {
  std::filesystem::create_directories(dir);
  if (generatorArgs.empty()) {
    // Both the skeleton and settings files are copied under NAME, replacing any copies left from
    // an earlier call.
    for (const char* extension : {".skl", ".skd"}) {
      std::filesystem::copy_file(std::string(CORVASK_EXAMPLES) + "/hero" + extension, dir + "/" + name + extension,
                                 std::filesystem::copy_options::overwrite_existing);
    }
  } else {
    // Each path is wrapped in single quotes for the shell, but the generator arguments are
    // appended without quotes.
    std::string command = std::string("'") + CORVASK_MAKE_EXAMPLE + "' '" + dir + "' --name " + name;
    for (const std::string& arg : generatorArgs) command += " " + arg;
    command += " >/dev/null";
    if (std::system(command.c_str()) != 0) {
      ADD_FAILURE() << command;
      return "";
    }
  }
  std::vector<std::string> args = {dir + "/" + name, "-force"};
  args.insert(args.end(), options.begin(), options.end());
  CompilerRun run = RunCorvask(args);
  if (run.status != 0) {
    ADD_FAILURE() << run.output;
    return "";
  }
  const char* extension = ".mds";
  for (const std::string& option : options) {
    if (option == "-md4") extension = ".md4";
  }
  // This loop runs after the -md4 one, so when both options are given the base frame wins:
  // {"-md4", "-baseframe"} returns NAME.skb.
  for (const std::string& option : options) {
    if (option == "-baseframe") extension = ".skb";
  }
  return dir + "/" + name + extension;
}

// Both checks are non-fatal, so a model is returned even when reading or parsing failed.
AnimatedModel LoadModelOrFail(const std::string& path) {
  AnimatedModel model;
  std::string bytes;
  EXPECT_TRUE(LoadFileBytes(path, bytes)) << path;
  EXPECT_EQ(LoadAnimatedModel(bytes, model), "") << path;
  return model;
}
