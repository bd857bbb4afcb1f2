// The tokenizer: whole-file loading, separator and comment skipping, tokens,
// quoted strings, rest-of-line texts and number conversion.
#include "compiler/script.h"

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "compiler/console.h"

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

// A 256-entry byte class table built at compile time; each byte starts as blank or plain, then the
// four separator and escape bytes get their own classes.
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

// Casting through unsigned char keeps bytes from 128 up at indices 128 to 255 rather than negative
// ones.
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

}  // namespace

// Saturating decimal conversion. It reads C white space, one sign, then digits up to the first
// non-digit, so "12ab" gives 12 and no digits give 0. The magnitude is clamped at 2147483648 while
// reading, so "-2147483648" and any larger negative give INT32_MIN, and a positive overflow such
// as "99999999999" ends at INT32_MAX.
int32_t ParseInt(const char* text) {
  const char* p = text;
  while (IsCSpace(*p)) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  int64_t value = 0;
  for (; IsDigit(*p); ++p) {
    value = value * 10 + (*p - '0');
    if (value > static_cast<int64_t>(INT32_MAX) + 1) value = static_cast<int64_t>(INT32_MAX) + 1;
  }
  if (negative) value = -value;
  if (value > INT32_MAX) value = INT32_MAX;
  return static_cast<int32_t>(value);
}

namespace {

// Converts the number at [text, end); text is zero-terminated at end. Plain
// decimal numbers take the fast path; everything else (hexadecimal, "inf",
// "nan", results beyond the double range) goes to the C library itself.
double ParseRealRange(const char* text, const char* end) {
  const char* p = text;
  while (IsCSpace(*p)) ++p;
  bool negative = false;
  const char* digits = p;
  if (*digits == '+' || *digits == '-') negative = *digits++ == '-';
  // The fast path needs a digit, or a point followed by a digit, after the sign; "0x1A" is kept
  // out so that from_chars does not read it as 0 and stop at the x.
  bool decimal = IsDigit(digits[0]) || (digits[0] == '.' && IsDigit(digits[1]));
  bool hexadecimal = digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X');
  if (decimal && !hexadecimal) {
    double value = 0;
    // The sign is stripped by hand because from_chars takes no leading plus; a failed conversion,
    // such as an out-of-range value, falls through to strtod.
    std::from_chars_result result = std::from_chars(digits, end, value, std::chars_format::general);
    if (result.ec == std::errc()) return negative ? -value : value;
  }
  // strtod gets the whole text again, white space and sign included.
  return std::strtod(text, nullptr);
}

}  // namespace

double ParseReal(const char* text) { return ParseRealRange(text, text + std::strlen(text)); }

void Script::LoadFile(const std::string& path) {
  text_.clear();
  text_.shrink_to_fit();
  fileName_ = path.c_str();
  position_ = end_ = nullptr;
  line_ = 0;

  FILE* file = std::fopen(FileSystemPath(path).c_str(), "rb");
  if (file == nullptr) Fatal("Script::LoadFile :: Couldn't load %s\n", path.c_str());
  char chunk[65536];
  bool failed = false;
  // The size only presizes the buffer; if seeking fails, the chunk loop still reads the whole
  // file.
  if (std::fseek(file, 0, SEEK_END) == 0) {
    long size = std::ftell(file);
    if (size > 0) text_.reserve(static_cast<size_t>(size));
    std::fseek(file, 0, SEEK_SET);
  }
  for (;;) {
    size_t count = std::fread(chunk, 1, sizeof chunk, file);
    text_.insert(text_.end(), chunk, chunk + count);
    // A short read ends the loop; ferror separates a read error from end of file, and only the
    // error is fatal.
    if (count < sizeof chunk) {
      failed = std::ferror(file) != 0;
      break;
    }
  }
  std::fclose(file);
  if (failed) Fatal("Script::LoadFile :: Couldn't load %s\n", path.c_str());

  // Text-mode reading: each carriage return + line feed becomes a line feed.
  char* out = static_cast<char*>(std::memchr(text_.data(), '\r', text_.size()));
  // Compaction starts at the first carriage return, because nothing before it moves; a carriage
  // return not followed by a line feed is kept.
  if (out != nullptr) {
    const char* in = out;
    const char* last = text_.data() + text_.size();
    for (; in < last; ++in) {
      if (*in == '\r' && in + 1 < last && in[1] == '\n') continue;
      *out++ = *in;
    }
    text_.resize(static_cast<size_t>(out - text_.data()));
  }

  position_ = text_.data();
  end_ = position_ + text_.size();
  // Lines count from 1, and the tokenizer adds one for each line feed it crosses.
  line_ = 1;
}

// A lone slash is not a comment; only ";" or "//" starts one, and it runs to the line feed.
bool Script::CommentStartsAt(const char* p) const {
  if (p >= end_) return false;
  if (*p == ';') return true;
  return *p == '/' && p + 1 < end_ && p[1] == '/';
}

// Reports whether another item follows. Without crossLines it stops at a line feed and leaves
// position_ on it, so the caller can see that the line ended. A comment is skipped only up to its
// line feed, which the next pass then handles.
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
  for (;;) {
    // Reaching the end of the text while looking for an item is fatal here, unlike in MoreTokens.
    if (position_ >= end_) ScriptFail("End of token file reached prematurely");
    char c = *position_;
    uint8_t kind = ClassOf(c);
    if (kind != kBlank && kind != kComma) return;
    ++position_;
    if (c == '\n') {
      if (!crossLines) ScriptFail("line is incomplete\n");
      ++line_;
    }
  }
}

void Script::SkipToItem(bool crossLines) {
  SkipSeparators(crossLines);
  while (CommentStartsAt(position_)) {
    while (position_ < end_ && *position_ != '\n') ++position_;
    SkipSeparators(crossLines);
  }
}

// Returns token_, which the next read overwrites. A token ends at a blank, a comma, ";" or "//",
// so "a/b" is one token. A backslash takes the next byte literally, so "a\,b" reads as "a,b". A
// token that starts with a quote is read as a quoted string.
const char* Script::ReadToken(bool crossLines) {
  SkipToItem(crossLines);
  if (*position_ == '"') return ReadQuotedHere();
  int length = 0;
  while (position_ < end_) {
    char c = *position_;
    switch (ClassOf(c)) {
      case kPlain:
        break;
      case kSlash:
        if (position_ + 1 < end_ && position_[1] == '/') goto done;
        break;
      case kBackslash:
        if (position_ + 1 < end_) c = Escaped(*++position_);
        break;
      default:  // blank, comma or ";"
        goto done;
    }
    // One byte is kept for the terminator, so a token holds at most TOKEN_SIZE - 1 bytes.
    if (length == TOKEN_SIZE - 1) ScriptFail("Token too large");
    token_[length++] = c;
    ++position_;
  }
done:
  token_[length] = '\0';
  return token_;
}

// Expects position_ on the opening quote. Separators and comment markers are ordinary bytes inside
// the quotes; only an unescaped quote ends the string.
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
  return token_;
}

const char* Script::ReadQuoted(bool crossLines) {
  SkipToItem(crossLines);
  if (*position_ != '"') ScriptFail("Expecting string");
  return ReadQuotedHere();
}

// Takes the text up to the next line feed as it stands, blanks and comment markers included, and
// leaves position_ on the line feed so that the next read counts the line.
const char* Script::ReadRestOfLine() {
  SkipSeparators(true);
  const char* lineEnd = static_cast<const char*>(std::memchr(position_, '\n', static_cast<size_t>(end_ - position_)));
  if (lineEnd == nullptr) lineEnd = end_;
  size_t length = static_cast<size_t>(lineEnd - position_);
  if (length >= TOKEN_SIZE - 1) ScriptFail("Token too large");
  std::memcpy(token_, position_, length);
  token_[length] = '\0';
  position_ = lineEnd;
  return token_;
}

void Script::ExpectKeyword(const char* word, bool crossLines) {
  // The match is exact and case-sensitive.
  if (std::strcmp(ReadToken(crossLines), word) != 0) ScriptFail("Expecting '%s'", word);
}

// The token is not checked to be a number, so a token such as "abc" reads as 0.
int32_t Script::ReadInt(bool crossLines) { return ParseInt(ReadToken(crossLines)); }

double Script::ReadReal(bool crossLines) {
  const char* token = ReadToken(crossLines);
  return ParseRealRange(token, token + std::strlen(token));
}

Vec3 Script::ReadVec3(bool crossLines) {
  Vec3 v;
  v.x = static_cast<float>(ReadReal(crossLines));
  v.y = static_cast<float>(ReadReal(crossLines));
  v.z = static_cast<float>(ReadReal(crossLines));
  return v;
}

// Prefixes the message with the file name and the current line, which counts the line feeds
// consumed so far; a message longer than 1023 bytes is cut off.
void Script::ScriptFail(const char* format, ...) {
  char message[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(message, sizeof message, format, args);
  va_end(args);
  Fatal("%s(%d): %s\n", FileName(), line_, message);
}
