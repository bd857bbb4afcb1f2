// Numbers as text, the same whatever locale the host process runs in: the
// plug-in's files and dialog fields always use a decimal point.
#ifndef EXPORTER_NUMBER_TEXT_H_
#define EXPORTER_NUMBER_TEXT_H_

#include <initializer_list>
#include <string>

namespace tavlin {

// One value for FormatText.
struct FormatArg {
  enum class Kind { kInt, kReal, kText } kind;
  long long i = 0;
  double d = 0;
  const char* s = nullptr;
  FormatArg(int value) : kind(Kind::kInt), i(value) {}
  FormatArg(long long value) : kind(Kind::kInt), i(value) {}
  FormatArg(double value) : kind(Kind::kReal), d(value) {}
  FormatArg(float value) : kind(Kind::kReal), d(static_cast<double>(value)) {}
  FormatArg(const char* value) : kind(Kind::kText), s(value) {}
};

// Appends the format with its conversions filled from args in order, as
// printf does in the C locale. Conversions: %d, %i, %s, %f, %g with an
// optional width and precision, and %%.
void AppendFormat(std::string* out, const char* format, std::initializer_list<FormatArg> args);
std::string FormatText(const char* format, std::initializer_list<FormatArg> args);

// The C library's decimal integer reading of a text (leading blanks, a
// sign, digits; 0 when no number starts it), held to the int range.
int ReadIntText(const char* text);
// The C library's floating-point reading of a text (leading blanks, a
// sign, a decimal or 0x-hexadecimal number, "inf", "nan"; 0 when no number
// starts it). A magnitude too large reads as infinity, one too small as 0.
double ReadRealText(const char* text);
// The float nearest to value; beyond the float range, infinity.
float ToFloat(double value);

}  // namespace tavlin

#endif  // EXPORTER_NUMBER_TEXT_H_
