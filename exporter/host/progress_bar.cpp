// One-line progress bars.
#include "exporter/host/progress_bar.h"

#include <algorithm>
#include <cstdio>

namespace host {

// Only whole cells are filled, rounded down: 57 percent gives 57 * 20 / 100 = 11 '#' cells and 9
// '-' cells.
std::string ProgressBarLine(const std::string& text, int percent, int width) {
  constexpr int kCells = 20;
  percent = std::clamp(percent, 0, 100);
  int filled = percent * kCells / 100;
  char number[8];
  std::snprintf(number, sizeof(number), "%3d%%", percent);
  std::string line = "[" + std::string(static_cast<size_t>(filled), '#') +
                     std::string(static_cast<size_t>(kCells - filled), '-') + "] " + number + " " + text;
  // A width of zero or less keeps the whole line; otherwise the tail is cut, so the text goes
  // first.
  if (width > 0 && line.size() > static_cast<size_t>(width)) line.resize(static_cast<size_t>(width));
  return line;
}

}  // namespace host
