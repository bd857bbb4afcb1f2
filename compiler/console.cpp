/*
 * Provides the compiler's fatal-error path, verbose printing, and file and string helpers. Fatal
 * formats its message and throws FatalError rather than exiting, so the caller decides how to
 * report it; the library hooks feed into Fatal and Verbose. Verbose lines depend on one
 * process-wide flag, which VerboseOutput sets and then restores when it goes out of scope. The
 * file helpers pass every path through FileSystemPath first, so backslashes work as separators.
 */
#include "compiler/console.h"

#include <sys/stat.h>
#include <sys/types.h>

#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <vector>

#include "common/failure_hook.h"

namespace corvask {

const char kErrorBanner[] = "\n************ ERROR ************\n";

namespace {
bool gVerboseOutput = false;

std::string FormatV(const char* format, va_list args) {
  va_list copy;
  // The first vsnprintf consumes the list it is given, so the length is measured with a copy and
  // args is kept for the real write; "%d" with 42 measures 2 and uses a 3-byte buffer.
  va_copy(copy, args);
  int length = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  // A format that vsnprintf rejects yields the raw format text instead of failing inside the fatal
  // path.
  if (length < 0) return format;
  std::vector<char> text(static_cast<size_t>(length) + 1);
  std::vsnprintf(text.data(), text.size(), format, args);
  return std::string(text.data(), static_cast<size_t>(length));
}

int FoldCase(int c) { return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c; }
}  // namespace

void Fatal(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string message = FormatV(format, args);
  va_end(args);
  throw FatalError(message);
}

void Verbose(const char* format, ...) {
  if (!gVerboseOutput) return;
  va_list args;
  va_start(args, format);
  std::vfprintf(stdout, format, args);
  va_end(args);
}

}  // namespace corvask

// The foundation library's hooks: its failures end the build, its notes are
// verbose output.
void common::CommonFail(const char* message) { corvask::Fatal("%s", message); }

void common::CommonVerbose(const char* text) { corvask::Verbose("%s", text); }

namespace corvask {

VerboseOutput::VerboseOutput(bool on) : earlier_(gVerboseOutput) { gVerboseOutput = on; }

VerboseOutput::~VerboseOutput() { gVerboseOutput = earlier_; }

std::string FileSystemPath(const std::string& path) {
  std::string native = path;
  for (char& c : native) {
    if (c == '\\') c = '/';
  }
  return native;
}

FileHandle OpenForReading(const std::string& path) {
  FileHandle file(std::fopen(FileSystemPath(path).c_str(), "rb"));
  if (file == nullptr) Fatal("Error opening %s: %s", path.c_str(), std::strerror(errno));
  return file;
}

void ReadExactly(FILE* file, void* buffer, size_t count) {
  if (std::fread(buffer, 1, count, file) != count) Fatal("File read failure");
}

void WriteExactly(FILE* file, const void* buffer, size_t count) {
  if (std::fwrite(buffer, 1, count, file) != count) Fatal("File write failure");
}

bool FileExists(const std::string& path) {
  std::string native = FileSystemPath(path);
  struct stat status;
  if (stat(native.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return false;
  // A successful stat does not show that the file can be read, so the file is also opened; the
  // handle closes it again at once.
  return FileHandle(std::fopen(native.c_str(), "rb")) != nullptr;
}

int32_t FileTime(const std::string& path) {
  struct stat status;
  if (stat(FileSystemPath(path).c_str(), &status) != 0) return -1;
  return static_cast<int32_t>(status.st_mtime);
}

void MakeDirectory(const std::string& path) {
  if (mkdir(FileSystemPath(path).c_str(), 0777) != 0 && errno != EEXIST) {
    Fatal("mkdir %s: %s", path.c_str(), std::strerror(errno));
  }
}

void CreatePath(const std::string& path) {
  // No drive letters here: directories are made component by component from
  // the start of the path. A separator in the first position is the root.
  for (size_t i = 1; i < path.size(); ++i) {
    // Each prefix that ends before a separator is made, so "out/models/a.mds" makes "out" then
    // "out/models"; the last component, the file name, is never made.
    if (path[i] == '/' || path[i] == '\\') MakeDirectory(path.substr(0, i));
  }
}

void StripExtension(std::string& path) {
  if (path.empty()) return;
  for (size_t i = path.size() - 1; i > 0; --i) {
    if (path[i] == '.') {
      path.resize(i);
      return;
    }
    // This is checked after path[i], so a dot just after a separator is still taken, while "a.b/c"
    // stops at "c" and is left unchanged.
    if (path[i - 1] == '/' || path[i - 1] == '\\') return;
  }
}

int CompareNoCasePrefix(const char* a, const char* b, int count) {
  for (int i = 0; i < count; ++i) {
    int ca = a[i];
    int cb = b[i];
    if (ca != cb) {
      // Folding works on unsigned bytes, but the result is compared as signed, so bytes from 0x80
      // up sort before ASCII.
      int fa = static_cast<signed char>(FoldCase(static_cast<unsigned char>(ca)));
      int fb = static_cast<signed char>(FoldCase(static_cast<unsigned char>(cb)));
      if (fa < fb) return -1;
      if (fa > fb) return 1;
    }
    // This is reached only when both bytes matched, so the shared terminator ends the comparison
    // with equality.
    if (ca == '\0') return 0;
  }
  return 0;
}

int CompareNoCase(const char* a, const char* b) { return CompareNoCasePrefix(a, b, 0x7fffffff); }

bool StartsWithNoCase(const char* text, const char* prefix) {
  return CompareNoCasePrefix(text, prefix, static_cast<int>(std::strlen(prefix))) == 0;
}

}  // namespace corvask
