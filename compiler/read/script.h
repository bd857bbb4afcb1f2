// Script: the tokenizer behind every text reader of the compiler. It holds a
// whole file in memory and hands it out as tokens, quoted strings, numbers
// and rest-of-line texts, counting lines for its error messages. Every
// reading error is fatal and names the file and the line.
#ifndef COMPILER_READ_SCRIPT_H_
#define COMPILER_READ_SCRIPT_H_

#include <cstdint>
#include <string>

#include "common/text_string.h"
#include "compiler/read/file_text.h"
#include "common/vec_math.h"

namespace corvask {

class Script {
 public:
  static constexpr int TOKEN_SIZE = 256;  // 255 characters and a terminator

  Script() = default;
  Script(const Script&) = delete;
  Script& operator=(const Script&) = delete;

  // Reads the whole file, carriage return + line feed pairs becoming single
  // line feeds, and starts at its first byte on line 1. A file that cannot
  // be read is fatal: "Script::LoadFile :: Couldn't load %s\n".
  void LoadFile(const std::string& path);

  // Every read below takes crossLines: true lets it pass line ends before
  // its item (counting them), false makes a line end there an error.

  // Whether another item follows: skips blanks and comments, answering false
  // at the end of the text and, without crossLines, at a line end.
  bool MoreTokens(bool crossLines);
  // The next token (or quoted string). The text stays valid until the next
  // read; callers copy what they keep. Keyword and number reads convert
  // tokens in place and need not leave them here.
  const char* ReadToken(bool crossLines);
  // The next double-quoted string, escapes translated.
  const char* ReadQuoted(bool crossLines);
  // Everything after the leading separators up to the line feed, unchanged.
  const char* ReadRestOfLine();
  // As ReadRestOfLine, except that a rest of line that is exactly one
  // double-quoted string gives the string, escapes translated.
  const char* ReadLineText();
  // Reads a token and fails with "Expecting '%s'" unless it equals word, a
  // token of plain bytes (no blank, comma, quote, backslash or comment).
  // Inline so that a literal word's length and bytes are known where it is
  // called: a short keyword after one space or after line feeds is matched
  // here.
  void ExpectKeyword(const char* word, bool crossLines) {
    size_t length = __builtin_strlen(word);
    const char* p = position_;
    int32_t lines = 0;
    if (*p == ' ') {
      ++p;
    } else if (crossLines) {
      for (; *p == '\n'; ++p) ++lines;
    }
    // Reads stay inside the text and its eight zero bytes: p is at most the
    // end, and the word and the byte after it take at most eight bytes. A
    // blank (signed value at most 32) or the zero after the text ends the
    // token.
    if (length > 0 && length < 8 && p != position_ && __builtin_memcmp(p, word, length) == 0 &&
        static_cast<signed char>(p[length]) <= 32) {
      position_ = p + length;
      line_ += lines;
      return;
    }
    ExpectKeywordAnyForm(word, crossLines);
  }
  // A token converted like the C library's decimal integer conversion
  // (leading number, the rest ignored, no number gives 0); values beyond
  // the 32-bit range are clamped.
  int32_t ReadInt(bool crossLines);
  // A token converted like the C library's real conversion (leading number,
  // the rest ignored, no number gives 0; "+", exponents, "inf", "nan").
  double ReadReal(bool crossLines);
  common::Vec3 ReadVec3(bool crossLines);

  // Ends the process through Fatal with "<file>(<line>): <message>\n".
  [[noreturn]] void ScriptFail(const char* format, ...) __attribute__((format(printf, 2, 3)));

  const char* FileName() const { return fileName_.Text(); }
  int32_t Line() const { return line_; }

 private:
  // ExpectKeyword for every spelling: comments, other separators, quoted or
  // escaped tokens.
  void ExpectKeywordAnyForm(const char* word, bool crossLines);
  // Skips blanks and commas; the end of the text is fatal.
  void SkipSeparators(bool crossLines);
  // Skips separators and comments in alternation, up to the next item.
  void SkipToItem(bool crossLines);
  bool CommentStartsAt(const char* p) const;
  // With position_ at an item: the end of the token there when it holds no
  // escape, quote or single slash and fits the token field, else nullptr
  // (the general token reader then decides).
  const char* PlainTokenEnd() const;
  // Whether a token ends before p: at the end of the text, a separator or a
  // comment start.
  bool TokenEndsAt(const char* p) const;
  // The quick form of SkipToItem for the common case: from p, skips blanks
  // and commas (line feeds only with crossLines, counted in lines) and
  // returns the first other byte when it can start a plain token; nullptr
  // when it meets a comment, a line feed it may not pass, a backslash or
  // the end of the text, which the full reads then handle.
  const char* SkipPlainSeparators(const char* p, bool crossLines, int32_t& lines) const;
  // The quick form of a real read from p: a token that is exactly a short
  // decimal number (see ReadReal) gives its value and end; anything else
  // gives nullptr and is left to the full read. Nothing is changed.
  const char* PlainReal(const char* p, bool crossLines, int32_t& lines, double& value) const;
  // Reads a quoted string with position_ at its opening quote.
  const char* ReadQuotedHere();

  common::TextString fileName_;
  const char* position_ = nullptr;
  const char* end_ = nullptr;
  int32_t line_ = 0;
  char token_[TOKEN_SIZE] = {};
  int32_t tokenLength_ = 0;
  // The file's bytes, followed by zero bytes that are not part of the
  // text: scans may look at *end_ without a bounds test, and word reads may
  // start anywhere in the text.
  FileText text_;
};

// The C library's conversions of a number at the start of text, for use
// outside Script as well: leading white space, an optional sign, the longest
// valid number; no number gives 0.
int32_t ParseInt(const char* text);
double ParseReal(const char* text);

}  // namespace corvask

#endif  // COMPILER_READ_SCRIPT_H_
