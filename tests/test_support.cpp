/*
 * Implements the shared test helpers. Each CompilerTest gets a scratch directory under the system
 * temporary path, and the free functions wrap gtest's stdout capture, fatal errors and an
 * in-process compiler run.
 */
#include "tests/test_support.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include <unistd.h>

#include "compiler/console.h"
#include "compiler/driver.h"

using namespace corvask;

void CompilerTest::SetUp() {
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "_" + info->name();
  // Parameterised test names contain '/', which would nest directories, so it and '.' become '_'.
  for (char& c : name) {
    if (c == '/' || c == '.') c = '_';
  }
  // The process id keeps test processes with the same test name apart. remove_all clears anything
  // left by an earlier run before the directory is created.
  dir_ = (std::filesystem::temp_directory_path() / ("corvask_test_" + name + "_" + std::to_string(getpid()))).string();
  std::filesystem::remove_all(dir_);
  std::filesystem::create_directories(dir_);
}

void CompilerTest::TearDown() {
  std::error_code ignored;
  // The error_code overload keeps teardown from throwing when removal fails.
  std::filesystem::remove_all(dir_, ignored);
}

std::string CompilerTest::WriteFile(const std::string& name, const std::string& text) const {
  std::string path = dir_ + "/" + name;
  // Creating the parent directories lets name include subdirectories.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream out(path, std::ios::binary);
  out << text;
  return path;
}

std::string FatalMessage(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const FatalError& error) {
    return error.what();
  }
  ADD_FAILURE() << "expected a fatal error";
  return "";
}

std::string CaptureOutput(const std::function<void()>& fn) {
  // Flushing before the capture keeps earlier buffered output out of the result, and flushing
  // before reading pulls in everything fn printed.
  std::fflush(stdout);
  ::testing::internal::CaptureStdout();
  try {
    fn();
  } catch (...) {
    std::fflush(stdout);
    ::testing::internal::GetCapturedStdout();
    throw;
  }
  std::fflush(stdout);
  return ::testing::internal::GetCapturedStdout();
}

bool IsTemporaryOutput(const std::string& name) {
  static const std::regex kPattern(R"(.*\.(mds|md4|skb)\.p[A-Za-z0-9]{6})");
  return std::regex_match(name, kPattern);
}

std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

CompilerRun RunCorvask(std::vector<std::string> args) {
  args.insert(args.begin(), "corvask");
  std::vector<char*> argv;
  // argv points into the strings of args, which live until this function returns. run.status is
  // assigned inside the capture.
  for (std::string& a : args) argv.push_back(a.data());
  CompilerRun run{};
  run.output = CaptureOutput([&] { run.status = RunCompiler(static_cast<int>(argv.size()), argv.data()); });
  return run;
}
