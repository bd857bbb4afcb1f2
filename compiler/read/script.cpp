// The tokenizer: whole-file loading, separator and comment skipping, tokens,
// quoted strings, rest-of-line texts and number conversion.
#include "compiler/read/script.h"

#include <bit>
#include <charconv>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>

#include "compiler/console.h"

namespace corvask {

using namespace common;

namespace {

// Byte classes. A blank is any byte whose signed 8-bit value is at most 32:
// the control bytes, the space and every byte from 128 up.
enum : uint8_t {
  kPlain = 0,
  kBlank = 1,
  kComma = 2,
  kSemicolon = 3,
  kSlash = 4,
  kBackslash = 5,
};

struct ByteClasses {
  uint8_t of[256];
  constexpr ByteClasses() : of() {
    for (int c = 0; c < 256; ++c) of[c] = (c <= 32 || c >= 128) ? kBlank : kPlain;
    of[static_cast<int>(',')] = kComma;
    of[static_cast<int>(';')] = kSemicolon;
    of[static_cast<int>('/')] = kSlash;
    of[static_cast<int>('\\')] = kBackslash;
  }
};
constexpr ByteClasses kClasses;

inline uint8_t ClassOf(char c) { return kClasses.of[static_cast<unsigned char>(c)]; }
inline bool IsBlank(char c) { return ClassOf(c) == kBlank; }

// The byte an escape gives for the byte after its backslash.
inline char Escaped(char c) {
  return (c == 'n' || c == 'r') ? '\n' : c;
}

// White space as the C library's number conversions skip it.
inline bool IsCSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The C library's decimal integer conversion of [text, end), clamped to the
// 32-bit range.
int32_t ParseIntRange(const char* p, const char* end) {
  while (p < end && IsCSpace(*p)) ++p;
  bool negative = false;
  if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
  int64_t value = 0;
  for (; p < end && IsDigit(*p); ++p) {
    value = value * 10 + (*p - '0');
    if (value > static_cast<int64_t>(INT32_MAX) + 1) value = static_cast<int64_t>(INT32_MAX) + 1;
  }
  if (negative) value = -value;
  if (value > INT32_MAX) value = INT32_MAX;
  return static_cast<int32_t>(value);
}

}  // namespace

namespace {

// The value of a digit byte, or 10 and more for any other byte.
inline unsigned DigitValue(char c) { return static_cast<unsigned>(static_cast<unsigned char>(c)) - '0'; }

// Whether the eight bytes at p begin with exactly six digits (the seventh
// byte is no digit); if so, sets value to their decimal value.
inline bool SixDigits(const char* p, uint64_t& value) {
  uint64_t word;
  std::memcpy(&word, p, sizeof word);
  // Little-endian loads put the first byte lowest. A byte is a digit when its
  // high half is 3 both before and after adding 6 ("0".."9" stay below
  // 0x40): its byte of other is then zero. A carry out of a byte can only
  // come from a byte >= 0xFA, no digit, and only disturbs the bytes after it.
  const uint64_t kHigh = 0xF0F0F0F0F0F0F0F0u, kThrees = 0x3030303030303030u;
  uint64_t other = ((word & kHigh) ^ kThrees) | (((word + 0x0606060606060606u) & kHigh) ^ kThrees);
  if ((other & 0x0000FFFFFFFFFFFFu) != 0 || (other & 0x00FF000000000000u) == 0) return false;
  // The six digits moved up to the top bytes with two zeros (leading zeros
  // of the number) below, then combined in pairs, fours and the eight.
  uint64_t digits = (word - kThrees) << 16;
  digits = digits * 10 + (digits >> 8);
  value = (((digits & 0x000000FF000000FFu) * (100 + (1000000ull << 32))) +
           (((digits >> 16) & 0x000000FF000000FFu) * (1 + (10000ull << 32)))) >>
          32;
  return true;
}

// The common short decimals ("-12.345678", "3e2") in one exact step: when
// the digits form an integer of at most 2^53 and the power of ten is at most
// 22 either way, both are exact doubles and one multiplication or division
// rounds correctly, giving the C library's result. Returns the end of the
// number, or nullptr for any other text, which then takes the general
// conversion. p points after any sign; the number must end before the end
// of the readable bytes, at a byte that cannot continue it (a separator or
// the zero after a text), so the scan needs no bounds test. With padded,
// eight bytes can be read from anywhere in the number, and a fraction of
// exactly six digits (as "%f" writes it) converts in a few word operations.
template <bool padded>
[[gnu::always_inline]] inline const char* ExactDecimal(const char* p, double& value) {
  static const double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  uint64_t mantissa = 0;
  const char* first = p;
  for (unsigned d; (d = DigitValue(*p)) < 10; ++p) mantissa = mantissa * 10 + d;
  int digits = static_cast<int>(p - first);
  int fractionDigits = 0;
  if (*p == '.') {
    const char* fraction = ++p;
    uint64_t six = 0;
    if (padded && SixDigits(p, six)) {
      mantissa = mantissa * 1000000 + six;
      p += 6;
      // With at most nine integer digits the integer is below 10^15 < 2^53;
      // without an exponent the power is 10^-6: the general steps below
      // would come to this same division.
      if (digits <= 9 && *p != 'e' && *p != 'E') {
        value = static_cast<double>(mantissa) / 1e6;
        return p;
      }
    } else {
      for (unsigned d; (d = DigitValue(*p)) < 10; ++p) mantissa = mantissa * 10 + d;
    }
    fractionDigits = static_cast<int>(p - fraction);
  }
  // No digit is no number; more than 19 may have wrapped the 64-bit integer.
  if (digits + fractionDigits == 0 || digits + fractionDigits > 19) return nullptr;
  int exponent = 0;
  if (*p == 'e' || *p == 'E') {
    const char* q = p + 1;
    bool negativeExponent = false;
    if (*q == '+' || *q == '-') negativeExponent = *q++ == '-';
    if (DigitValue(*q) < 10) {
      for (unsigned d; (d = DigitValue(*q)) < 10; ++q) {
        if (exponent > 1000) return nullptr;
        exponent = exponent * 10 + static_cast<int>(d);
      }
      if (negativeExponent) exponent = -exponent;
      p = q;
    }
  }
  exponent -= fractionDigits;
  if (mantissa > (uint64_t{1} << 53) || exponent < -22 || exponent > 22) return nullptr;
  double m = static_cast<double>(mantissa);
  value = exponent < 0 ? m / kPowers[-exponent] : m * kPowers[exponent];
  return p;
}

// Converts the number at [text, end). Plain decimal numbers take the fast
// paths; everything else (hexadecimal, "inf", "nan", results beyond the
// double range) goes to the C library itself on a zero-terminated copy.
double ParseRealRange(const char* text, const char* end) {
  auto at = [end](const char* q) { return q < end ? *q : '\0'; };
  const char* p = text;
  while (p < end && IsCSpace(*p)) ++p;
  bool negative = false;
  const char* digits = p;
  if (at(digits) == '+' || at(digits) == '-') negative = *digits++ == '-';
  bool decimal = IsDigit(at(digits)) || (at(digits) == '.' && IsDigit(at(digits + 1)));
  bool hexadecimal = at(digits) == '0' && (at(digits + 1) == 'x' || at(digits + 1) == 'X');
  if (decimal && !hexadecimal) {
    double value = 0;
    if (ExactDecimal<false>(digits, value) != nullptr) return negative ? -value : value;
    std::from_chars_result result = std::from_chars(digits, end, value, std::chars_format::general);
    if (result.ec == std::errc()) return negative ? -value : value;
  }
  std::string copy(text, end);
  return std::strtod(copy.c_str(), nullptr);
}

}  // namespace


int32_t ParseInt(const char* text) { return ParseIntRange(text, text + std::strlen(text)); }

double ParseReal(const char* text) { return ParseRealRange(text, text + std::strlen(text)); }

void Script::LoadFile(const std::string& path) {
  text_ = FileText();
  fileName_ = path.c_str();
  position_ = end_ = nullptr;
  line_ = 0;

  std::string fileSystemPath = FileSystemPath(path);
  FileHandle owner(std::fopen(fileSystemPath.c_str(), "rb"));
  FILE* file = owner.get();
  if (file == nullptr) Fatal("Script::LoadFile :: Couldn't load %s\n", path.c_str());
  // A file cut short while it is read fails as one that cannot be read,
  // printed as the top level prints a fatal error.
  std::string lostText = std::string(kErrorBanner) + "Script::LoadFile :: Couldn't load " + path + "\n\n";
  FileText text;
  bool loaded = text.Load(file, fileSystemPath, lostText);
  owner.reset();
  if (!loaded) Fatal("Script::LoadFile :: Couldn't load %s\n", path.c_str());

  // Text-mode reading: each carriage return + line feed becomes a line feed.
  size_t size = text.Size();
  const char* first = size == 0 ? nullptr : static_cast<const char*>(std::memchr(text.Bytes(), '\r', size));
  if (first != nullptr) {
    char* bytes = text.WritableBytes();
    if (bytes == nullptr) Fatal("Script::LoadFile :: Couldn't load %s\n", path.c_str());
    char* out = bytes + (first - text.Bytes());
    const char* in = out;
    const char* last = bytes + size;
    for (; in < last; ++in) {
      if (*in == '\r' && in + 1 < last && in[1] == '\n') continue;
      *out++ = *in;
    }
    text.Shrink(static_cast<size_t>(out - bytes));
  }

  text_ = std::move(text);
  position_ = text_.Bytes();
  end_ = position_ + text_.Size();
  line_ = 1;
}

inline bool Script::TokenEndsAt(const char* p) const {
  // A blank, a zero inside the text or the zero after it: signed value at
  // most 32.
  if (static_cast<signed char>(*p) <= 32) return true;
  if (p == end_) return true;
  uint8_t kind = ClassOf(*p);
  if (kind == kBlank || kind == kComma || kind == kSemicolon) return true;
  return kind == kSlash && p + 1 < end_ && p[1] == '/';
}

inline const char* Script::SkipPlainSeparators(const char* p, bool crossLines, int32_t& lines) const {
  // The usual single space before a token.
  if (*p == ' ' && ClassOf(p[1]) == kPlain) return p + 1;
  for (;; ++p) {
    uint8_t kind = ClassOf(*p);
    if (kind == kPlain) return p;
    if (kind == kBlank) {
      if (p == end_) return nullptr;  // the zero byte after the text
      if (*p == '\n') {
        if (!crossLines) return nullptr;
        ++lines;
      }
    } else if (kind != kComma) {
      return nullptr;  // a comment, a slash or a backslash
    }
  }
}

bool Script::CommentStartsAt(const char* p) const {
  if (p >= end_) return false;
  if (*p == ';') return true;
  return *p == '/' && p + 1 < end_ && p[1] == '/';
}

bool Script::MoreTokens(bool crossLines) {
  for (;;) {
    if (position_ >= end_) return false;
    char c = *position_;
    if (IsBlank(c)) {
      if (c == '\n') {
        if (!crossLines) return false;
        ++line_;
      }
      ++position_;
      continue;
    }
    if (!CommentStartsAt(position_)) return true;
    while (position_ < end_ && *position_ != '\n') ++position_;
  }
}

void Script::SkipSeparators(bool crossLines) {
  const char* p = position_;
  for (;;) {
    if (p >= end_) {
      position_ = p;
      ScriptFail("End of token file reached prematurely");
    }
    char c = *p;
    uint8_t kind = ClassOf(c);
    if (kind != kBlank && kind != kComma) break;
    ++p;
    if (c == '\n') {
      if (!crossLines) {
        position_ = p;
        ScriptFail("line is incomplete\n");
      }
      ++line_;
    }
  }
  position_ = p;
}

void Script::SkipToItem(bool crossLines) {
  SkipSeparators(crossLines);
  while (CommentStartsAt(position_)) {
    while (position_ < end_ && *position_ != '\n') ++position_;
    SkipSeparators(crossLines);
  }
}

const char* Script::ReadToken(bool crossLines) {
  SkipToItem(crossLines);
  if (*position_ == '"') return ReadQuotedHere();
  // Local copies: stores into the token must not make the compiler reload
  // the members on every byte.
  const char* p = position_;
  const char* const end = end_;
  char* out = token_;
  char* const limit = token_ + TOKEN_SIZE - 1;
  while (p < end) {
    char c = *p;
    switch (ClassOf(c)) {
      case kPlain:
        break;
      case kSlash:
        if (p + 1 < end && p[1] == '/') goto done;
        break;
      case kBackslash:
        if (p + 1 < end) c = Escaped(*++p);
        break;
      default:  // blank, comma or ";"
        goto done;
    }
    if (out == limit) {
      position_ = p;
      ScriptFail("Token too large");
    }
    *out++ = c;
    ++p;
  }
done:
  *out = '\0';
  position_ = p;
  tokenLength_ = static_cast<int32_t>(out - token_);
  return token_;
}

const char* Script::ReadQuotedHere() {
  ++position_;  // the opening quote
  int length = 0;
  for (;;) {
    if (position_ >= end_) ScriptFail("End of token file reached prematurely while reading string");
    char c = *position_;
    if (c == '"') {
      ++position_;
      break;
    }
    if (c == '\n') ScriptFail("Line is incomplete while reading string");
    if (c == '\\' && position_ + 1 < end_) c = Escaped(*++position_);
    if (length == TOKEN_SIZE - 1) ScriptFail("String too large");
    token_[length++] = c;
    ++position_;
  }
  token_[length] = '\0';
  tokenLength_ = length;
  return token_;
}

const char* Script::ReadQuoted(bool crossLines) {
  SkipToItem(crossLines);
  if (*position_ != '"') ScriptFail("Expecting string");
  return ReadQuotedHere();
}

const char* Script::ReadRestOfLine() {
  SkipSeparators(true);
  const char* lineEnd = static_cast<const char*>(std::memchr(position_, '\n', static_cast<size_t>(end_ - position_)));
  if (lineEnd == nullptr) lineEnd = end_;
  size_t length = static_cast<size_t>(lineEnd - position_);
  if (length >= TOKEN_SIZE - 1) ScriptFail("Token too large");
  std::memcpy(token_, position_, length);
  token_[length] = '\0';
  tokenLength_ = static_cast<int32_t>(length);
  position_ = lineEnd;
  return token_;
}

const char* Script::ReadLineText() {
  SkipSeparators(true);
  if (*position_ == '"') {
    const char* lineEnd = static_cast<const char*>(std::memchr(position_, '\n', static_cast<size_t>(end_ - position_)));
    if (lineEnd == nullptr) lineEnd = end_;
    // Find the closing quote on this line, stepping over escaped bytes.
    const char* p = position_ + 1;
    while (p < lineEnd && *p != '"') p += (*p == '\\' && p + 1 < lineEnd) ? 2 : 1;
    if (p < lineEnd && p + 1 == lineEnd) return ReadQuotedHere();
  }
  return ReadRestOfLine();
}

const char* Script::PlainTokenEnd() const {
  const char* p = position_;
  if (*p == '"') return nullptr;
  const char* limit = end_ - p > TOKEN_SIZE - 1 ? p + TOKEN_SIZE - 1 : end_;
  while (p < limit && ClassOf(*p) == kPlain) ++p;
  return TokenEndsAt(p) ? p : nullptr;
}

void Script::ExpectKeywordAnyForm(const char* word, bool crossLines) {
  size_t length = std::strlen(word);
  int32_t lines = 0;
  // The keyword alone as a plain token: nothing else to look at.
  if (const char* p = SkipPlainSeparators(position_, crossLines, lines); p != nullptr) {
    // The text ends in zero bytes, which no keyword holds, so the loop stops
    // inside the buffer.
    size_t k = 0;
    while (k < length && p[k] == word[k]) ++k;
    if (k == length && TokenEndsAt(p + length)) {
      position_ = p + length;
      line_ += lines;
      return;
    }
  }
  SkipToItem(crossLines);
  const char* tokenEnd = PlainTokenEnd();
  if (tokenEnd != nullptr) {
    bool same = static_cast<size_t>(tokenEnd - position_) == length && std::memcmp(position_, word, length) == 0;
    position_ = tokenEnd;
    if (!same) ScriptFail("Expecting '%s'", word);
    return;
  }
  ReadToken(crossLines);
  if (static_cast<size_t>(tokenLength_) != length || std::memcmp(token_, word, length) != 0) {
    ScriptFail("Expecting '%s'", word);
  }
}

int32_t Script::ReadInt(bool crossLines) {
  // A token that is exactly a signed run of digits.
  int32_t lines = 0;
  if (const char* p = SkipPlainSeparators(position_, crossLines, lines); p != nullptr) {
    bool negative = *p == '-';
    const char* digits = p + (negative || *p == '+');
    const char* q = digits;
    uint64_t value = 0;
    for (unsigned d; (d = DigitValue(*q)) < 10; ++q) value = value * 10 + d;
    if (q > digits && q - p < TOKEN_SIZE && TokenEndsAt(q)) {
      position_ = q;
      line_ += lines;
      // Nine digits or fewer cannot leave the 32-bit range.
      if (q - digits <= 9) return negative ? -static_cast<int32_t>(value) : static_cast<int32_t>(value);
      return ParseIntRange(p, q);
    }
  }
  SkipToItem(crossLines);
  const char* start = position_;
  const char* tokenEnd = PlainTokenEnd();
  if (tokenEnd != nullptr) {
    position_ = tokenEnd;
    return ParseIntRange(start, tokenEnd);
  }
  ReadToken(crossLines);
  return ParseIntRange(token_, token_ + tokenLength_);
}


double Script::ReadReal(bool crossLines) {
  // A token that is exactly a short decimal number converts in one pass.
  int32_t lines = 0;
  double value = 0;
  if (const char* p = PlainReal(position_, crossLines, lines, value); p != nullptr) {
    position_ = p;
    line_ += lines;
    return value;
  }
  SkipToItem(crossLines);
  const char* start = position_;
  const char* tokenEnd = PlainTokenEnd();
  if (tokenEnd != nullptr) {
    position_ = tokenEnd;
    return ParseRealRange(start, tokenEnd);
  }
  ReadToken(crossLines);
  return ParseRealRange(token_, token_ + tokenLength_);
}

[[gnu::always_inline]] inline const char* Script::PlainReal(const char* p, bool crossLines, int32_t& lines,
                                                           double& value) const {
  const char* start = SkipPlainSeparators(p, crossLines, lines);
  if (start == nullptr) return nullptr;
  bool negative = *start == '-';
  const char* numberEnd = ExactDecimal<true>(start + (negative | (*start == '+')), value);
  if (numberEnd == nullptr || numberEnd - start >= TOKEN_SIZE || !TokenEndsAt(numberEnd)) return nullptr;
  // The sign bit set without a branch on the sign.
  value = std::bit_cast<double>(std::bit_cast<uint64_t>(value) | (uint64_t{negative} << 63));
  return numberEnd;
}

Vec3 Script::ReadVec3(bool crossLines) {
  // Three plain numbers in one go; anything else takes the full reads.
  int32_t lines = 0;
  double x, y, z;
  const char* p = PlainReal(position_, crossLines, lines, x);
  if (p != nullptr) p = PlainReal(p, crossLines, lines, y);
  if (p != nullptr) p = PlainReal(p, crossLines, lines, z);
  if (p != nullptr) {
    position_ = p;
    line_ += lines;
    return Vec3{static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
  }
  Vec3 v;
  v.x = static_cast<float>(ReadReal(crossLines));
  v.y = static_cast<float>(ReadReal(crossLines));
  v.z = static_cast<float>(ReadReal(crossLines));
  return v;
}

void Script::ScriptFail(const char* format, ...) {
  char message[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(message, sizeof message, format, args);
  va_end(args);
  Fatal("%s(%d): %s\n", FileName(), line_, message);
}

}  // namespace corvask
