// Console messages, the fatal-error routine and the file helpers that every
// part of the compiler uses. All output goes to standard output.
#ifndef COMPILER_CONSOLE_H_
#define COMPILER_CONSOLE_H_

#include <cstdint>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

namespace corvask {

// Carries a fatal error to the driver, which prints the error banner, the
// message and a newline, and ends with exit status 1.
struct FatalError : std::runtime_error {
  explicit FatalError(const std::string& message) : std::runtime_error(message) {}
};

// The banner printed before a fatal error's message.
extern const char kErrorBanner[];

// Formats the message and throws FatalError; never returns.
[[noreturn]] void Fatal(const char* format, ...) __attribute__((format(printf, 1, 2)));

// printf to standard output, only while verbose output is on.
void Verbose(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Turns verbose output on or off for as long as it lives and then restores
// the state before it. Whether verbose lines show is the compiler's one
// process-wide state: it decides what the console shows, never what a stage
// computes or writes.
class VerboseOutput {
 public:
  explicit VerboseOutput(bool on);
  ~VerboseOutput();
  VerboseOutput(const VerboseOutput&) = delete;
  VerboseOutput& operator=(const VerboseOutput&) = delete;

 private:
  bool earlier_;
};

// The path as the file system takes it: on systems whose only directory
// separator is "/", a backslash is read as one.
std::string FileSystemPath(const std::string& path);

// An open file that closes itself when it goes out of scope.
struct FileCloser {
  void operator()(FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<FILE, FileCloser>;

// Opens for reading without text translation; failure is fatal:
// "Error opening %s: %s".
FileHandle OpenForReading(const std::string& path);
// Fewer bytes than asked is fatal: "File read failure" / "File write failure".
void ReadExactly(FILE* file, void* buffer, size_t count);
void WriteExactly(FILE* file, const void* buffer, size_t count);

// True when the path names a regular file (not a directory, pipe or device)
// that opens for reading.
bool FileExists(const std::string& path);
// Modification time in whole seconds, or -1 when the file cannot be examined.
int32_t FileTime(const std::string& path);
// Creates one directory; an existing one is fine, any other failure is fatal:
// "mkdir %s: %s".
void MakeDirectory(const std::string& path);
// Creates every missing directory on the way to the file named by path.
void CreatePath(const std::string& path);
// Removes the extension: scans back from the last character for a "." and
// stops without change at a "/" or "\"; a "." in the first position is not
// taken.
void StripExtension(std::string& path);

// Ordering comparison with a-z folded to A-Z, bytes compared as signed 8-bit.
int CompareNoCase(const char* a, const char* b);
int CompareNoCasePrefix(const char* a, const char* b, int count);
// True when text begins with prefix, without regard to ASCII letter case.
bool StartsWithNoCase(const char* text, const char* prefix);

}  // namespace corvask

#endif  // COMPILER_CONSOLE_H_
