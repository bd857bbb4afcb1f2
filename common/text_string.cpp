#include "common/text_string.h"

#include <cstring>
#include <vector>

namespace common {

// The characters live in a shared, immutable-once-shared buffer; every change
// builds a fresh buffer, so a holder never sees another holder's edits.
struct TextString::Buffer {
  std::vector<char> chars;  // always zero-terminated
};

namespace {
const char kEmpty[] = "";
}

TextString::TextString() = default;

TextString::TextString(const char* text) { Assign(text, static_cast<int32_t>(std::strlen(text))); }

TextString& TextString::operator=(const char* text) {
  Assign(text, static_cast<int32_t>(std::strlen(text)));
  return *this;
}

const char* TextString::Text() const { return buffer_ ? buffer_->chars.data() : kEmpty; }

int32_t TextString::Length() const {
  return buffer_ ? static_cast<int32_t>(buffer_->chars.size() - 1) : 0;
}

void TextString::Append(const char* text) {
  // Copy first: text may point into our own buffer.
  std::vector<char> joined(Text(), Text() + Length());
  joined.insert(joined.end(), text, text + std::strlen(text));
  Assign(joined.data(), static_cast<int32_t>(joined.size()));
}

bool TextString::operator==(const TextString& other) const {
  return std::strcmp(Text(), other.Text()) == 0;
}

void TextString::Assign(const char* text, int32_t length) {
  // Build the new buffer before releasing the old one, so that a source
  // inside our own characters is still valid while it is copied.
  auto fresh = std::make_shared<Buffer>();
  fresh->chars.assign(text, text + length);
  fresh->chars.push_back('\0');
  buffer_ = std::move(fresh);
}

}  // namespace common
