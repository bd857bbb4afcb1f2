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
#include <string>

#include "common/vec_math.h"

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
  // short write is fatal: "File write failure".
  void WriteBytes(const void* data, size_t count);
  void WriteZeros(size_t count);
  void WriteInt(int32_t value);
  void WriteShort(uint16_t value);
  void WriteFloat(float value);
  void WriteVec3(const Vec3& v);
  // A name field of size bytes: the text up to its terminator, cut to
  // size - 1 characters, then zeros to the end of the field.
  void WriteName(const char* text, size_t size = 64);

  // Writes what is pending, syncs and closes the temporary file, renames it
  // over the destination and syncs the directory entry. A failed write or
  // sync is fatal: "File write failure".
  void Finish();

 private:
  void Flush();

  std::string path_;
  std::string tempPath_;  // file-system form
  FILE* file_ = nullptr;
  std::string pending_;
  int32_t position_ = 0;
  bool finished_ = false;
};

#endif  // COMPILER_WRITE_OUTPUT_FILE_H_
