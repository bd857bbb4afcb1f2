// Writes to "<destination>.pNNNNNN", a name taken for this writer alone,
// forces it to disk and renames it over the destination when the writer
// finishes.
#include "compiler/write/output_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "common/file_replacement.h"
#include "compiler/console.h"

namespace corvask {

using namespace common;

OutputFile::OutputFile(const std::string& path) : path_(path) {
  CreatePath(path);
  // The file is written beside the destination and renamed over it at the
  // end; a directory in its place could never be replaced, so it fails here
  // as opening the destination itself would.
  struct stat status;
  if (stat(FileSystemPath(path).c_str(), &status) == 0 && S_ISDIR(status.st_mode)) {
    Fatal("Error opening %s: %s", path.c_str(), std::strerror(EISDIR));
  }
  // A fresh name: a concurrent build of the same destination never writes
  // into this file. The umask decides the permissions, as for any created
  // file.
  std::string name = FileSystemPath(path) + ".pXXXXXX";
  file_ = CreateUniqueFile(name, UsualFileMode());
  if (file_ == nullptr) Fatal("Error opening %s: %s", path.c_str(), std::strerror(errno));
  tempPath_ = name;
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
  FILE* file = file_;
  file_ = nullptr;
  int error = 0;
  if (!CloseFile(file, true, error)) Fatal("File write failure");
  std::string destination = FileSystemPath(path_);
  if (std::rename(tempPath_.c_str(), destination.c_str()) != 0) {
    Fatal("Error replacing %s: %s", path_.c_str(), std::strerror(errno));
  }
  finished_ = true;
  SyncDirectoryOf(destination);
}

}  // namespace corvask
