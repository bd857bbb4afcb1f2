// The progress window drawn as one line of a terminal.
#ifndef EXPORTER_HOST_PROGRESS_BAR_H_
#define EXPORTER_HOST_PROGRESS_BAR_H_

#include <string>

namespace host {

// "[#####-----]  50% text", at most width characters: a bar of 20 cells,
// the percentage (clamped to 0..100) and as much of the text as fits.
std::string ProgressBarLine(const std::string& text, int percent, int width);

}  // namespace host

#endif  // EXPORTER_HOST_PROGRESS_BAR_H_
