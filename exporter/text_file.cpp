// Opening, checked closing and moving into place of the exporter's text
// files. The C library reports failures through errno; it is copied into the
// last-error code that ExportError shows.
#include "exporter/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "exporter/export_error.h"
#include "exporter/host/host_windows.h"
#include "exporter/path_names.h"

namespace tavlin {

using namespace host;

namespace {

[[noreturn]] void Fail(const char* what, const std::string& path, int error) {
  SetLastErrorCode(static_cast<uint32_t>(error));
  ExportError("%s %s: %s", what, path.c_str(), std::strerror(error));
}

// The permissions a new file gets: those of the file it replaces, else
// read and write for all as the process's file mask allows.
mode_t NewFileMode(const struct stat* existing) {
  if (existing != nullptr) return existing->st_mode & 07777;
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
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

  std::string pattern = FileSystemPath(DirectoryPart(path)) + ".tavlin-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  int fd = mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) Fail("Error opening", text->path, errno);
  text->tempPath = name.data();
  if (fchmod(fd, NewFileMode(exists ? &existing : nullptr)) != 0 ||
      (text->file = fdopen(fd, "w")) == nullptr) {
    int error = errno;
    close(fd);
    Fail("Error opening", text->path, error);
  }
}

void CloseTextFile(TextFile* text) {
  FILE* file = text->file;
  text->file = nullptr;
  bool failed = std::fflush(file) != 0 || std::ferror(file) != 0;
  int error = errno;
  if (!failed && !text->tempPath.empty() && fsync(fileno(file)) != 0) {
    failed = true;
    error = errno;
  }
  if (std::fclose(file) != 0 && !failed) {
    failed = true;
    error = errno;
  }
  if (failed) Fail("Error writing", text->path, error);
}

void CommitTextFile(TextFile* text) {
  if (text->tempPath.empty()) return;
  if (std::rename(text->tempPath.c_str(), FileSystemPath(text->path).c_str()) != 0) {
    Fail("Error writing", text->path, errno);
  }
  text->tempPath.clear();
}

}  // namespace tavlin
