// Locale-independent number text: std::to_chars and std::from_chars never
// consult the locale, and with a precision to_chars gives exactly what
// printf gives in the C locale.
#include "exporter/number_text.h"

#include <cassert>
#include <charconv>
#include <cmath>
#include <limits>

namespace tavlin {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

void AppendConversion(std::string* out, char conversion, int width, int precision, const FormatArg& arg) {
  char text[512];
  char* end = text;
  switch (conversion) {
    case 'd':
    case 'i':
      assert(arg.kind == FormatArg::Kind::kInt);
      end = std::to_chars(text, text + sizeof text, arg.i).ptr;
      break;
    case 'f':
    case 'g': {
      assert(arg.kind == FormatArg::Kind::kReal);
      // Fixed text of the largest double takes 309 digits before the point.
      assert(precision <= 100);
      int digits = precision < 0 ? 6 : precision;
      auto format = conversion == 'f' ? std::chars_format::fixed : std::chars_format::general;
      end = std::to_chars(text, text + sizeof text, arg.d, format, digits).ptr;
      break;
    }
    case 's': {
      assert(arg.kind == FormatArg::Kind::kText);
      std::string value = arg.s != nullptr ? arg.s : "";
      if (static_cast<int>(value.size()) < width) out->append(static_cast<size_t>(width) - value.size(), ' ');
      *out += value;
      return;
    }
    default:
      assert(false && "unsupported conversion");
      return;
  }
  int length = static_cast<int>(end - text);
  if (length < width) out->append(static_cast<size_t>(width - length), ' ');
  out->append(text, end);
}

// For a text that from_chars found out of range: whether its magnitude is
// too large (rather than too small). p is past the sign; hex: after "0x".
bool Overflows(const char* p, bool hex) {
  long long digitsBefore = 0, zerosAfter = 0;
  bool seenNonZero = false;
  auto isDigit = [hex](char c) { return hex ? IsHexDigit(c) : IsDigit(c); };
  for (; isDigit(*p); ++p) {
    if (*p != '0') seenNonZero = true;
    if (seenNonZero) ++digitsBefore;
  }
  if (*p == '.') {
    for (++p; isDigit(*p); ++p) {
      if (!seenNonZero && digitsBefore == 0 && *p == '0') ++zerosAfter;
      else seenNonZero = true;
    }
  }
  long long exponent = 0;
  if (*p == (hex ? 'p' : 'e') || *p == (hex ? 'P' : 'E')) {
    ++p;
    bool negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    for (; IsDigit(*p); ++p) {
      if (exponent < 1000000000) exponent = exponent * 10 + (*p - '0');
    }
    if (negative) exponent = -exponent;
  }
  long long scale = hex ? 4 : 1;  // exponent units per digit
  long long magnitude = digitsBefore > 0 ? (digitsBefore - 1) * scale + exponent : -(zerosAfter + 1) * scale + exponent;
  return magnitude > 0;
}

}  // namespace

void AppendFormat(std::string* out, const char* format, std::initializer_list<FormatArg> args) {
  const FormatArg* arg = args.begin();
  for (const char* p = format; *p != '\0'; ++p) {
    if (*p != '%') {
      *out += *p;
      continue;
    }
    ++p;
    if (*p == '%') {
      *out += '%';
      continue;
    }
    int width = 0, precision = -1;
    for (; IsDigit(*p); ++p) width = width * 10 + (*p - '0');
    if (*p == '.') {
      precision = 0;
      for (++p; IsDigit(*p); ++p) precision = precision * 10 + (*p - '0');
    }
    assert(arg != args.end() && "too few arguments for the format");
    if (arg == args.end() || *p == '\0') return;
    AppendConversion(out, *p, width, precision, *arg++);
  }
  assert(arg == args.end() && "too many arguments for the format");
}

std::string FormatText(const char* format, std::initializer_list<FormatArg> args) {
  std::string text;
  AppendFormat(&text, format, args);
  return text;
}

int ReadIntText(const char* text) {
  const char* p = text;
  while (IsBlank(*p)) ++p;
  bool negative = *p == '-';
  if (*p == '+') ++p;  // from_chars takes a minus sign itself
  const char* digits = negative ? p + 1 : p;
  if (!IsDigit(*digits)) return 0;
  const char* end = digits;
  while (IsDigit(*end)) ++end;
  int value = 0;
  std::from_chars_result result = std::from_chars(p, end, value);
  if (result.ec == std::errc::result_out_of_range) {
    return negative ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();
  }
  return value;
}

double ReadRealText(const char* text) {
  const char* p = text;
  while (IsBlank(*p)) ++p;
  bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  if (*p == '-' || *p == '+') return 0;  // from_chars would take a second sign
  const char* end = p;
  while (*end != '\0') ++end;
  bool hex = p[0] == '0' && (p[1] == 'x' || p[1] == 'X') &&
             (IsHexDigit(p[2]) || (p[2] == '.' && IsHexDigit(p[3])));
  const char* start = hex ? p + 2 : p;
  double value = 0;
  std::from_chars_result result =
      std::from_chars(start, end, value, hex ? std::chars_format::hex : std::chars_format::general);
  if (result.ec == std::errc::result_out_of_range) {
    value = Overflows(start, hex) ? std::numeric_limits<double>::infinity() : 0.0;
  } else if (result.ec != std::errc()) {
    // "0x" without hexadecimal digits reads as the 0 before the x.
    return 0;
  }
  return negative ? -value : value;
}

float ToFloat(double value) {
  constexpr double kMax = std::numeric_limits<float>::max();
  if (std::isnan(value) || std::fabs(value) <= kMax) return static_cast<float>(value);
  // Round to nearest: halfway between the largest float and the next power
  // of two, the rounding goes to infinity.
  constexpr double kHalfwayToInfinity = 0x1.ffffffp+127;
  float limit = std::fabs(value) < kHalfwayToInfinity ? std::numeric_limits<float>::max()
                                                      : std::numeric_limits<float>::infinity();
  return value < 0 ? -limit : limit;
}

}  // namespace tavlin
