// The steps both deliverables take to replace a file only by a complete
// one: a fresh temporary file beside the destination, its bytes forced to
// disk before it is closed, and the directory entry of the rename forced
// after it. Each caller reports failures in its own words, from the errno
// these steps hand back.
#ifndef COMMON_FILE_REPLACEMENT_H_
#define COMMON_FILE_REPLACEMENT_H_

#include <sys/types.h>

#include <cstdio>
#include <string>

namespace common {

// The permission bits of a newly created file: 0666 less the process's
// file mask.
mode_t UsualFileMode();

// Creates a file named pattern with its last six characters, "XXXXXX",
// replaced by letters and digits that no existing file uses, gives it the
// permission bits mode and opens it for writing. On success pattern holds
// the new name; on failure the result is nullptr, errno tells why and no
// file is left.
FILE* CreateUniqueFile(std::string& pattern, mode_t mode);

// Flushes file, forces its bytes to disk when sync is set, and closes it,
// even after a failure. Returns false when a write made earlier or any of
// these steps failed, with error set to errno as the first failing step
// left it.
bool CloseFile(FILE* file, bool sync, int& error);

// Forces the directory entry of path (a file-system path) to disk. A
// directory that cannot be opened or synced (some file systems refuse it)
// leaves the entry as durable as the system makes it.
void SyncDirectoryOf(const std::string& path);

}  // namespace common

#endif  // COMMON_FILE_REPLACEMENT_H_
