// Opening, checked closing and moving into place of the exporter's text
// files. The C library reports failures through errno; it is copied into the
// last-error code that ExportError shows.
#include "exporter/text_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "common/file_replacement.h"
#include "exporter/export_error.h"
#include "exporter/host/host_windows.h"
#include "exporter/path_names.h"

namespace tavlin {

using namespace common;
using namespace host;

namespace {

[[noreturn]] void Fail(const char* what, const std::string& path, int error) {
  SetLastErrorCode(static_cast<uint32_t>(error));
  ExportError("%s %s: %s", what, path.c_str(), std::strerror(error));
}

}  // namespace

TextFile::~TextFile() {
  if (file != nullptr) std::fclose(file);
  if (!tempPath.empty()) std::remove(tempPath.c_str());
}

void OpenTextFile(TextFile* text, const char* path) {
  text->path = path;
  std::string target = FileSystemPath(path);
  struct stat existing;
  bool exists = stat(target.c_str(), &existing) == 0;
  if (exists && S_ISDIR(existing.st_mode)) Fail("Error opening", text->path, EISDIR);
  if (exists && !S_ISREG(existing.st_mode)) {
    // A device or pipe cannot be replaced by a file.
    text->file = std::fopen(target.c_str(), "w");
    if (text->file == nullptr) Fail("Error opening", text->path, errno);
    return;
  }
  if (exists && access(target.c_str(), W_OK) != 0) Fail("Error opening", text->path, errno);

  // A replaced file keeps its permissions; a new one gets those the
  // process's file mask allows.
  std::string name = FileSystemPath(DirectoryPart(path)) + ".tavlin-XXXXXX";
  text->file = CreateUniqueFile(name, exists ? existing.st_mode & 07777 : UsualFileMode());
  if (text->file == nullptr) Fail("Error opening", text->path, errno);
  text->tempPath = name;
}

void CloseTextFile(TextFile* text) {
  FILE* file = text->file;
  text->file = nullptr;
  int error = 0;
  if (!CloseFile(file, !text->tempPath.empty(), error)) Fail("Error writing", text->path, error);
}

void CommitTextFile(TextFile* text) {
  if (text->tempPath.empty()) return;
  if (std::rename(text->tempPath.c_str(), FileSystemPath(text->path).c_str()) != 0) {
    Fail("Error writing", text->path, errno);
  }
  text->tempPath.clear();
}

}  // namespace tavlin
