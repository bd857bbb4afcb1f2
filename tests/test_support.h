// Helpers shared by the test programs: a fixture with a scratch directory,
// fatal-error and output capture, and the compiler run in process.
#ifndef TESTS_TEST_SUPPORT_H_
#define TESTS_TEST_SUPPORT_H_

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

// Gives each test a fresh scratch directory.
class CompilerTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A fresh directory for this test, removed afterwards.
  const std::string& Dir() const { return dir_; }
  // Writes text to Dir()/name and returns the full path.
  std::string WriteFile(const std::string& name, const std::string& text) const;

 private:
  std::string dir_;
};

// Runs fn, expects it to end in a fatal error, and returns the error's
// message ("" and a test failure when it returns normally).
std::string FatalMessage(const std::function<void()>& fn);

// Runs fn with standard output captured and returns what it printed.
std::string CaptureOutput(const std::function<void()>& fn);

// What a run of the compiler's entry point gave: its exit status and
// everything it printed.
struct CompilerRun {
  int status;
  std::string output;
};

// Runs the compiler in process on the arguments that follow the program
// name.
CompilerRun RunCorvask(std::vector<std::string> args);

// True for the name of a writer's temporary file: a model file's name
// followed by ".p" and six letters or digits.
bool IsTemporaryOutput(const std::string& name);

// Reads a whole file as bytes.
std::string ReadWholeFile(const std::string& path);

#endif  // TESTS_TEST_SUPPORT_H_
