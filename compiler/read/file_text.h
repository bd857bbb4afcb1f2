// A whole input file in memory, followed by zero bytes, for the tokenizer.
// Where the system can map files, a regular file's bytes are mapped
// (copy-on-write, so the text may be changed in place) instead of copied;
// anything else is read. A mapped file that another program cuts short while
// it is read would raise a bus error at the first lost byte: while the
// mapping lives, that fault prints the caller's failure text and ends the
// process with status 1 instead.
#ifndef COMPILER_READ_FILE_TEXT_H_
#define COMPILER_READ_FILE_TEXT_H_

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>

namespace corvask {

// Zero bytes after the text: one ends every scan, eight let word reads start
// anywhere in the text.
constexpr size_t kFileTextPadding = 8;

// Owns the bytes of one file with kFileTextPadding zero bytes after them.
class FileText {
 public:
  FileText() = default;
  FileText(const FileText&) = delete;
  FileText& operator=(const FileText&) = delete;
  FileText(FileText&& other) noexcept;
  FileText& operator=(FileText&& other) noexcept;
  ~FileText();

  const char* Bytes() const { return bytes_; }
  size_t Size() const { return size_; }
  // The bytes for rewriting in place (a mapping becomes writable, its pages
  // copied as they are written); nullptr when that is refused.
  char* WritableBytes();
  // Ends the text at size (at most Size()), zeroing the padding after it.
  void Shrink(size_t size);

  // Whether the bytes are a mapping of the file rather than a copy.
  bool IsMapped() const { return mappedLength_ != 0; }

  // Maps or reads all of the file just opened from path (as the file
  // system names it). False when a read fails. lostText is written to
  // standard output, after what is buffered there, if a mapped file turns
  // out shorter than it was while its bytes are read; the process then
  // exits with status 1.
  bool Load(FILE* file, const std::string& path, const std::string& lostText);

 private:
  void Release();
  bool Map(FILE* file, const std::string& lostText);
  bool ReadAll(FILE* file, const std::string& path);

  char* bytes_ = nullptr;
  size_t size_ = 0;
  size_t mappedLength_ = 0;  // nonzero when bytes_ is a mapping
  bool writable_ = false;
  int guardSlot_ = -1;                // the lost-file guard's slot of a mapping
  std::unique_ptr<char[]> lostText_;  // what that guard prints; never moves
};

}  // namespace corvask

#endif  // COMPILER_READ_FILE_TEXT_H_
