// Writes to "<destination>.pNNNNNN", a name taken for this writer alone,
// forces it to disk and renames it over the destination when the writer
// finishes.
#include "compiler/write/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <random>

#include "compiler/console.h"

namespace corvask {

using namespace common;

namespace {
constexpr int kNameAttempts = 100;      // fresh names tried before giving up

// A suffix of 8 characters, "." + 'p' + six letters or digits, from a
// generator seeded by the process, the clock and a per-process counter.
std::string TemporarySuffix() {
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  static unsigned counter = 0;
  std::seed_seq seed{static_cast<unsigned>(getpid()), ++counter,
                     static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count()),
                     static_cast<unsigned>(std::random_device{}())};
  std::mt19937 generator(seed);
  std::string suffix = ".p";
  for (int i = 0; i < 6; ++i) suffix += kLetters[generator() % (sizeof kLetters - 1)];
  return suffix;
}

// Forces the directory entry of a finished rename to disk. The file itself
// is already there; a directory that cannot be opened or synced (some file
// systems refuse it) leaves the rename as durable as the system makes it.
void SyncDirectoryOf(const std::string& nativePath) {
  size_t slash = nativePath.rfind('/');
  std::string directory = slash == std::string::npos ? "." : slash == 0 ? "/" : nativePath.substr(0, slash);
  int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}
}  // namespace

OutputFile::OutputFile(const std::string& path) : path_(path) {
  CreatePath(path);
  // The file is written beside the destination and renamed over it at the
  // end; a directory in its place could never be replaced, so it fails here
  // as opening the destination itself would.
  struct stat status;
  if (stat(FileSystemPath(path).c_str(), &status) == 0 && S_ISDIR(status.st_mode)) {
    Fatal("Error opening %s: %s", path.c_str(), std::strerror(EISDIR));
  }
  // Exclusive creation with a fresh name: a concurrent build of the same
  // destination never writes into this file. Mode 0666 lets the umask decide
  // the permissions, as for any created file.
  int fd = -1;
  for (int attempt = 0; fd < 0 && attempt < kNameAttempts; ++attempt) {
    tempPath_ = FileSystemPath(path) + TemporarySuffix();
    fd = open(tempPath_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) Fatal("Error opening %s: %s", path.c_str(), std::strerror(errno));
  file_ = fdopen(fd, "wb");
  if (file_ == nullptr) {
    int error = errno;
    close(fd);
    std::remove(tempPath_.c_str());
    Fatal("Error opening %s: %s", path.c_str(), std::strerror(error));
  }
}

OutputFile::~OutputFile() {
  if (finished_) return;
  if (file_ != nullptr) std::fclose(file_);
  if (!tempPath_.empty()) std::remove(tempPath_.c_str());
}

void OutputFile::WriteBytesThroughFile(const void* data, size_t count) {
  Flush();
  if (count >= kBufferSize) {
    WriteExactly(file_, data, count);
  } else {
    std::memcpy(buffer_.get(), data, count);
    used_ = count;
  }
  position_ += static_cast<int32_t>(count);
}

void OutputFile::Flush() {
  if (used_ > 0) WriteExactly(file_, buffer_.get(), used_);
  used_ = 0;
}

void OutputFile::WriteZeros(size_t count) {
  static const char kZeros[64] = {};
  while (count > 0) {
    size_t chunk = count < sizeof kZeros ? count : sizeof kZeros;
    WriteBytes(kZeros, chunk);
    count -= chunk;
  }
}

void OutputFile::WriteName(const char* text, size_t size) {
  size_t length = 0;
  while (length + 1 < size && text[length] != '\0') ++length;
  WriteBytes(text, length);
  WriteZeros(size - length);
}

void OutputFile::Finish() {
  Flush();
  // The bytes reach the disk before the name does, so a crash after the
  // rename never leaves a destination that is short or empty.
  bool synced = std::fflush(file_) == 0 && fsync(fileno(file_)) == 0;
  FILE* file = file_;
  file_ = nullptr;
  if (std::fclose(file) != 0 || !synced) Fatal("File write failure");
  std::string destination = FileSystemPath(path_);
  if (std::rename(tempPath_.c_str(), destination.c_str()) != 0) {
    Fatal("Error replacing %s: %s", path_.c_str(), std::strerror(errno));
  }
  finished_ = true;
  SyncDirectoryOf(destination);
}

}  // namespace corvask
