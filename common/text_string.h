// TextString: a zero-terminated character string with value semantics.
// Copies share their buffer until one of them changes (copy on write).
#ifndef COMMON_TEXT_STRING_H_
#define COMMON_TEXT_STRING_H_

#include <cstdint>
#include <memory>

namespace common {

class TextString {
 public:
  TextString();
  TextString(const char* text);  // NOLINT: converting on purpose
  TextString(const TextString& other) = default;
  TextString& operator=(const TextString& other) = default;
  TextString& operator=(const char* text);

  const char* Text() const;
  int32_t Length() const;

  // Appends text; the source may lie inside this string's own characters.
  void Append(const char* text);

  bool operator==(const TextString& other) const;

 private:
  struct Buffer;
  void Assign(const char* text, int32_t length);
  std::shared_ptr<Buffer> buffer_;
};

}  // namespace common

#endif  // COMMON_TEXT_STRING_H_
