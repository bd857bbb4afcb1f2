// Text output files of the exporter. A file is written to a temporary file
// beside its path and moved into place when complete, so that the path
// holds either its old content or the whole new one. A path that names an
// existing device or pipe is written directly.
#ifndef EXPORTER_TEXT_FILE_H_
#define EXPORTER_TEXT_FILE_H_

#include <cstdio>
#include <string>

namespace tavlin {

struct TextFile {
  FILE* file = nullptr;
  std::string path;      // as the host named it, for messages
  std::string tempPath;  // file-system form; empty when written directly or moved into place

  TextFile() = default;
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;
  // Closes the file and removes a temporary file that was not moved into place.
  ~TextFile();
};

// Opens the file for path; raises "Error opening %s: %s" through
// ExportError when it cannot.
void OpenTextFile(TextFile* text, const char* path);
// Flushes the file to the disk and closes it; raises "Error writing %s: %s"
// when a write failed.
void CloseTextFile(TextFile* text);
// Moves the closed temporary file over path; raises "Error writing %s: %s".
void CommitTextFile(TextFile* text);

}  // namespace tavlin

#endif  // EXPORTER_TEXT_FILE_H_
