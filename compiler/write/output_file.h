// An output file that appears only when complete. Bytes go to a temporary
// file beside the destination, under a name no other writer uses at the same
// time; Finish forces it to disk and renames it over the destination after
// the last byte. If the writer stops early (a fatal error unwinding through
// it), the temporary is removed and an existing destination stays as it was.
// Values are written little-endian.
#ifndef COMPILER_WRITE_OUTPUT_FILE_H_
#define COMPILER_WRITE_OUTPUT_FILE_H_

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "common/little_endian.h"
#include "common/vec_math.h"

namespace corvask {

class OutputFile {
 public:
  // Creates the directories of path (CreatePath) and creates the temporary
  // file "<path>.p" + six random letters or digits. Failure is fatal: "Error opening %s: %s" naming path.
  explicit OutputFile(const std::string& path);
  // Removes the temporary file unless Finish succeeded.
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Bytes written so far: the file position.
  int32_t Position() const { return position_; }

  // Bytes are gathered in memory and handed to the file in large pieces; a
  // short write is fatal: "File write failure". The common case, bytes that
  // fit the gathering buffer, is a copy made inline.
  void WriteBytes(const void* data, size_t count) {
    if (count <= kBufferSize - used_) {
      std::memcpy(buffer_.get() + used_, data, count);
      used_ += count;
      position_ += static_cast<int32_t>(count);
      return;
    }
    WriteBytesThroughFile(data, count);
  }
  void WriteZeros(size_t count);
  void WriteInt(int32_t value) {
    uint8_t bytes[4];
    common::StoreLittle32(bytes, static_cast<uint32_t>(value));
    WriteBytes(bytes, 4);
  }
  void WriteShort(uint16_t value) {
    uint8_t bytes[2];
    common::StoreLittle16(bytes, value);
    WriteBytes(bytes, 2);
  }
  void WriteFloat(float value) {
    uint8_t bytes[4];
    common::StoreLittleFloat(bytes, value);
    WriteBytes(bytes, 4);
  }
  void WriteVec3(const common::Vec3& v) {
    WriteFloat(v.x);
    WriteFloat(v.y);
    WriteFloat(v.z);
  }
  // A name field of size bytes: the text up to its terminator, cut to
  // size - 1 characters, then zeros to the end of the field.
  void WriteName(const char* text, size_t size = 64);

  // Writes what is pending, syncs and closes the temporary file, renames it
  // over the destination and syncs the directory entry. A failed write or
  // sync is fatal: "File write failure".
  void Finish();

 private:
  static constexpr size_t kBufferSize = size_t{1} << 16;  // bytes gathered before each write

  // Writes what is gathered, then takes data: into the emptied buffer, or
  // straight to the file when it is larger than the buffer.
  void WriteBytesThroughFile(const void* data, size_t count);
  void Flush();

  std::string path_;
  std::string tempPath_;  // file-system form
  FILE* file_ = nullptr;
  std::unique_ptr<uint8_t[]> buffer_{new uint8_t[kBufferSize]};
  size_t used_ = 0;
  int32_t position_ = 0;
  bool finished_ = false;
};

}  // namespace corvask

#endif  // COMPILER_WRITE_OUTPUT_FILE_H_
