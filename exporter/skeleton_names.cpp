// Quoting of names for the skeleton text, following the compiler's
// tokenizer: a blank is any byte up to 32 or above 127, commas separate,
// ";" and "//" start comments, and a backslash takes the next byte with it.
#include "exporter/skeleton_names.h"

namespace tavlin {

namespace {

bool IsBlankByte(char c) {
  unsigned char byte = static_cast<unsigned char>(c);
  return byte <= 32 || byte >= 128;
}

// The longest rest-of-line text the reader takes.
constexpr size_t kMaxLineText = 254;

}  // namespace

std::string QuotedName(const std::string& name) {
  std::string text = "\"";
  for (char c : name) {
    if (c == '"' || c == '\\') {
      text += '\\';
      text += c;
    } else if (c == '\n') {
      text += "\\n";
    } else {
      text += c;
    }
  }
  return text + "\"";
}

std::string NameAsToken(const std::string& name) {
  bool plain = !name.empty();
  for (size_t i = 0; i < name.size() && plain; ++i) {
    char c = name[i];
    plain = !IsBlankByte(c) && c != '"' && c != '\\' && c != ',' && c != ';' &&
            !(c == '/' && i + 1 < name.size() && name[i + 1] == '/');
  }
  return plain ? name : QuotedName(name);
}

std::string NameAsLineText(const std::string& name) {
  bool plain = !name.empty() && name.size() <= kMaxLineText && !IsBlankByte(name.front()) &&
               name.front() != ',' && name.front() != '"' && name.back() != '\r' &&
               name.find('\n') == std::string::npos;
  return plain ? name : QuotedName(name);
}

}  // namespace tavlin
