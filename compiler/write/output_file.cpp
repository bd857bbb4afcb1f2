// Writes to "<destination>.partial" and renames it over the destination
// when the writer finishes.
#include "compiler/write/output_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "compiler/console.h"

namespace {
constexpr size_t kFlushSize = 1 << 16;  // bytes gathered before each write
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
  tempPath_ = FileSystemPath(path) + ".partial";
  file_ = std::fopen(tempPath_.c_str(), "wb");
  if (file_ == nullptr) Fatal("Error opening %s: %s", path.c_str(), std::strerror(errno));
}

OutputFile::~OutputFile() {
  if (finished_) return;
  if (file_ != nullptr) std::fclose(file_);
  std::remove(tempPath_.c_str());
}

void OutputFile::WriteBytes(const void* data, size_t count) {
  pending_.append(static_cast<const char*>(data), count);
  position_ += static_cast<int32_t>(count);
  if (pending_.size() >= kFlushSize) Flush();
}

void OutputFile::Flush() {
  WriteExactly(file_, pending_.data(), pending_.size());
  pending_.clear();
}

void OutputFile::WriteZeros(size_t count) {
  static const char kZeros[64] = {};
  while (count > 0) {
    size_t chunk = count < sizeof kZeros ? count : sizeof kZeros;
    WriteBytes(kZeros, chunk);
    count -= chunk;
  }
}

void OutputFile::WriteInt(int32_t value) {
  uint8_t bytes[4];
  uint32_t bits = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(bits >> (8 * i));
  WriteBytes(bytes, 4);
}

void OutputFile::WriteShort(uint16_t value) {
  uint8_t bytes[2] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
  WriteBytes(bytes, 2);
}

void OutputFile::WriteFloat(float value) {
  int32_t bits;
  std::memcpy(&bits, &value, 4);
  WriteInt(bits);
}

void OutputFile::WriteVec3(const Vec3& v) {
  WriteFloat(v.x);
  WriteFloat(v.y);
  WriteFloat(v.z);
}

void OutputFile::WriteName(const char* text, size_t size) {
  size_t length = 0;
  while (length + 1 < size && text[length] != '\0') ++length;
  WriteBytes(text, length);
  WriteZeros(size - length);
}

void OutputFile::Finish() {
  Flush();
  FILE* file = file_;
  file_ = nullptr;
  if (std::fclose(file) != 0) Fatal("File write failure");
  if (std::rename(tempPath_.c_str(), FileSystemPath(path_).c_str()) != 0) {
    Fatal("Error replacing %s: %s", path_.c_str(), std::strerror(errno));
  }
  finished_ = true;
}
