// Text output files of the exporter: opening, and closing with a check that
// everything reached the file.
#ifndef EXPORTER_TEXT_FILE_H_
#define EXPORTER_TEXT_FILE_H_

#include <cstdio>

// Opens path for writing in text mode, replacing an existing file; raises
// "Error opening %s: %s" through ExportError when it cannot.
FILE* OpenTextFile(const char* path, const char* mode = "w");
// Closes the file; raises "Error writing %s: %s" when a write failed.
void CloseTextFile(FILE* file, const char* path);

#endif  // EXPORTER_TEXT_FILE_H_
