// Case-insensitive claims on names.
#include "exporter/model_import/unique_names.h"

namespace host {

namespace {
// ASCII letters folded, as the exporter compares names.
std::string Lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}
}  // namespace

std::string UniqueNames::Claim(const std::string& wanted, const std::string& fallback) {
  const std::string base = wanted.empty() ? fallback : wanted;
  std::string name = base;
  for (int n = 2; !taken_.insert(Lower(name)).second; ++n) name = base + "_" + std::to_string(n);
  return name;
}

}  // namespace host
