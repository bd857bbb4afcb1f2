// Tokenizer: token splitting, escapes, comments, line rules, number
// conversion and the error messages with their file and line prefix.
#include "compiler/read/script.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <unistd.h>
#include <string>
#include <vector>

#include "compiler/console.h"
#include "compiler/read/file_text.h"
#include "tests/test_support.h"

using namespace corvask;
using namespace common;

namespace {

class ScriptTest : public CompilerTest {
 protected:
  // A Script over text, loaded from a file named t.txt.
  std::unique_ptr<Script> Load(const std::string& text) {
    path_ = WriteFile("t.txt", text);
    auto script = std::make_unique<Script>();
    script->LoadFile(path_);
    return script;
  }

  // Every token of text, read while MoreTokens(true) answers true.
  std::vector<std::string> Tokens(const std::string& text) {
    auto script = Load(text);
    std::vector<std::string> tokens;
    while (script->MoreTokens(true)) tokens.push_back(script->ReadToken(true));
    return tokens;
  }

  std::string Prefixed(int line, const std::string& message) const {
    return path_ + "(" + std::to_string(line) + "): " + message + "\n";
  }

  std::string path_;
};

using Strings = std::vector<std::string>;

TEST_F(ScriptTest, SplitsTokens) {
  struct Case {
    std::string text;
    Strings tokens;
  } cases[] = {
      {"a b,c\td", {"a", "b", "c", "d"}},
      {"a\\ b", {"a b"}},
      {"ab\x80" "cd\xff" "e", {"ab", "cd", "e"}},
      {"//x\ny", {"y"}},
      {"a/b a//b\nc", {"a/b", "a", "c"}},
      {"a;comment, d\nb ; more\n", {"a", "b"}},
      {"\"eye lash\",x", {"eye lash", "x"}},
      {"\\\"\\' \\\\ \\q x\\;y", {"\"'", "\\", "q", "x;y"}},
      {"\\n\\r", {"\n\n"}},
      {"end\\", {"end\\"}},
      {"slash/", {"slash/"}},
      {"  ; only a comment\n\n // and another", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Tokens(c.text), c.tokens) << c.text;
}

TEST_F(ScriptTest, ValuesStayOnTheirLine) {
  auto script = Load("VERSION 1\nVERSION\n1\n");
  script->ExpectKeyword("VERSION", true);
  EXPECT_EQ(script->ReadInt(false), 1);
  script->ExpectKeyword("VERSION", true);
  EXPECT_EQ(FatalMessage([&] { script->ReadInt(false); }), Prefixed(2, "line is incomplete\n"));

  script = Load("1,2,3 ; note\n2 4\n");
  EXPECT_EQ(script->ReadInt(false), 1);
  EXPECT_EQ(script->ReadInt(false), 2);
  EXPECT_EQ(script->ReadInt(false), 3);
  EXPECT_FALSE(script->MoreTokens(false));
  EXPECT_TRUE(script->MoreTokens(true));
  EXPECT_EQ(script->ReadInt(true), 2);
  EXPECT_EQ(script->Line(), 2);
  EXPECT_EQ(script->ReadInt(false), 4);
  EXPECT_EQ(FatalMessage([&] { script->ReadInt(false); }), Prefixed(2, "line is incomplete\n"));
}

TEST_F(ScriptTest, CarriageReturnLineFeedReadsAsLineFeed) {
  for (const char* eol : {"\n", "\r\n"}) {
    std::string text = std::string("SKELETON") + eol + "  Bip01 Spine1 ; upper " + eol + eol + "last 2.5" + eol;
    auto script = Load(text);
    script->ExpectKeyword("SKELETON", true);
    EXPECT_STREQ(script->ReadRestOfLine(), "Bip01 Spine1 ; upper ");
    EXPECT_STREQ(script->ReadToken(true), "last");
    EXPECT_EQ(script->Line(), 4);
    EXPECT_FLOAT_EQ(static_cast<float>(script->ReadReal(false)), 2.5f);
    EXPECT_FALSE(script->MoreTokens(true));
  }
}

// Three numbers at once: plain ones, a text ending right after the last
// digit, odd spellings between plain ones, lines crossed and counted.
TEST_F(ScriptTest, Vec3ReadsLikeThreeReals) {
  struct Case {
    std::string text;
    bool crossLines;
    Vec3 value;
    int line;
  } cases[] = {
      {"1.25 -2.5 3.123456789", false, {1.25f, -2.5f, 3.123456789f}, 1},
      {"0.123456789012345678 7 8.", false, {0.123456789012345678f, 7, 8}, 1},
      {"1.5,0x10 +2e1", false, {1.5f, 16, 20}, 1},
      {"1.5 2.5 3.5abc\n", false, {1.5f, 2.5f, 3.5f}, 1},
      {"\n1\n\n2 ; note\n3", true, {1, 2, 3}, 5},
      {"1 // note\n 2.75\n-0.000001", true, {1, 2.75f, -0.000001f}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto script = Load(c.text);
    Vec3 v = script->ReadVec3(c.crossLines);
    EXPECT_EQ(v, c.value);
    EXPECT_EQ(script->Line(), c.line);
  }
}

TEST_F(ScriptTest, Vec3ErrorsNameTheLine) {
  struct Case {
    std::string text;
    bool crossLines;
    int line;
    std::string message;
  } cases[] = {
      {"1 2", false, 1, "End of token file reached prematurely"},
      {"1 2\n3", false, 1, "line is incomplete\n"},
      {"\n\n1 2 ; 3\n", true, 4, "End of token file reached prematurely"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto script = Load(c.text);
    EXPECT_EQ(FatalMessage([&] { script->ReadVec3(c.crossLines); }), Prefixed(c.line, c.message));
  }
}

TEST_F(ScriptTest, LongestTokensAndLines) {
  std::string word255(255, 'w');
  std::string rest254(254, 'r');
  auto script = Load(word255 + "\n\"" + word255 + "\"\n" + rest254 + "\n");
  EXPECT_EQ(script->ReadToken(true), word255);
  EXPECT_EQ(script->ReadQuoted(true), word255);
  EXPECT_EQ(script->ReadRestOfLine(), rest254);
}

TEST_F(ScriptTest, LineTextIsTheRestOfTheLineOrOneQuotedString) {
  struct Case {
    const char* line;
    const char* text;
  } cases[] = {
      {"Bip01 Spine1 ; upper ", "Bip01 Spine1 ; upper "},
      {"\"  lead, \\\"q\\\" \\\\ ; //\"", "  lead, \"q\" \\ ; //"},
      {"\"\xC3\x84rm\"", "\xC3\x84rm"},
      {"\"two\\nlines\"", "two\nlines"},
      {"\"\"", ""},
      {"\"a\" b", "\"a\" b"},      // more after the string: the whole rest
      {"\"open", "\"open"},        // no closing quote on the line
      {"\"esc\\\"", "\"esc\\\""},  // the last quote is escaped
  };
  for (const Case& c : cases) {
    auto script = Load(std::string("BONE ") + c.line + "\nNEXT\n");
    script->ExpectKeyword("BONE", true);
    EXPECT_EQ(std::string(script->ReadLineText()), c.text) << c.line;
    EXPECT_STREQ(script->ReadToken(true), "NEXT") << c.line;
  }
}

TEST_F(ScriptTest, ReportsErrorsWithFileAndLine) {
  struct Case {
    std::string text;
    int action;  // 0 ReadToken, 1 ReadQuoted, 2 ReadRestOfLine, 3 ExpectKeyword("END")
    int line;
    std::string message;
  } cases[] = {
      {"\n" + std::string(256, 'w'), 0, 2, "Token too large"},
      {"\"" + std::string(256, 'w') + "\"", 0, 1, "String too large"},
      {"x\n" + std::string(255, 'r'), 2, 2, "Token too large"},
      {"\"abc", 1, 1, "End of token file reached prematurely while reading string"},
      {"\n\"ab\ncd\"", 0, 2, "Line is incomplete while reading string"},
      {"abc", 1, 1, "Expecting string"},
      {"ENDX", 3, 1, "Expecting 'END'"},
      {"  ; only a comment\n", 0, 2, "End of token file reached prematurely"},
      {"a,", 0, 1, "End of token file reached prematurely"},
  };
  for (const Case& c : cases) {
    auto script = Load(c.text);
    if (c.action == 2) script->ReadToken(true);
    std::string message = FatalMessage([&] {
      switch (c.action) {
        case 0: script->ReadToken(true); script->ReadToken(true); break;
        case 1: script->ReadQuoted(true); break;
        case 2: script->ReadRestOfLine(); break;
        default: script->ExpectKeyword("END", true); break;
      }
    });
    EXPECT_EQ(message, Prefixed(c.line, c.message)) << c.text.substr(0, 20);
  }
}

TEST_F(ScriptTest, UnreadableFileIsFatalWithoutPrefix) {
  for (std::string path : {Dir() + "/absent.skl", Dir()}) {
    Script script;
    EXPECT_EQ(FatalMessage([&] { script.LoadFile(path); }), "Script::LoadFile :: Couldn't load " + path + "\n");
  }
}

// Files whose last number ends right at or near a page edge (any page size
// up to 64 KiB), in both line-end styles: the zero bytes after the text must
// be there whatever the size, and the last number reads whole.
TEST_F(ScriptTest, TextEndingAtAPageEdgeReadsWhole) {
  for (size_t size : {size_t{4095}, size_t{4096}, size_t{4097}, size_t{65535}, size_t{65536}, size_t{131072}}) {
    for (const char* eol : {"\n", "\r\n"}) {
      const std::string tail = std::string(eol) + "END 1.25 -7";
      std::string text = "; filler";
      while (text.size() + tail.size() < size) text += 'x';
      text += tail;
      ASSERT_EQ(text.size(), size);
      auto script = Load(text);
      script->ExpectKeyword("END", true);
      EXPECT_EQ(script->Line(), 2) << size << eol;
      EXPECT_EQ(script->ReadReal(false), 1.25) << size;
      EXPECT_EQ(script->ReadInt(false), -7) << size;
      EXPECT_FALSE(script->MoreTokens(true)) << size;
    }
  }
  // A token longer than the field at the very end of a page.
  std::string text = "; filler\n";
  text += std::string(4096 - text.size(), '7');
  auto script = Load(text);
  EXPECT_EQ(FatalMessage([&] { script->ReadReal(true); }), Prefixed(2, "Token too large"));
}

// A mapped file that another program cuts short while it is read ends the
// process with the load failure's message, after what was already printed,
// instead of a bus error. Where files are read into memory instead (builds
// under AddressSanitizer), the copy stays whole and reads to its end.
TEST_F(ScriptTest, AFileCutShortWhileItIsReadFailsAsALoad) {
  std::string text;
  while (text.size() < 3 * 65536) text += "FRAME 12 0.500000 -1.250000 3.000000\n";
  path_ = WriteFile("cut.txt", text);
  const std::string outPath = WriteFile("cut_out.txt", "");

  bool mapped = false;
  {
    FileHandle file(std::fopen(path_.c_str(), "rb"));
    FileText probe;
    ASSERT_TRUE(probe.Load(file.get(), path_, "unused"));
    mapped = probe.IsMapped();
  }
  auto readAfterTheCut = [&] {
    std::FILE* out = std::freopen(outPath.c_str(), "w", stdout);
    if (out == nullptr) std::_Exit(3);
    Script script;
    script.LoadFile(path_);
    std::printf("printed before\n");  // still in the stream's buffer
    if (truncate(path_.c_str(), 0) != 0) std::_Exit(4);
    size_t tokens = 0;
    while (script.MoreTokens(true)) {
      script.ReadToken(true);
      ++tokens;
    }
    std::fflush(stdout);
    std::_Exit(tokens == 5 * (text.size() / 37) ? 0 : 5);
  };
  EXPECT_EXIT(readAfterTheCut(), ::testing::ExitedWithCode(mapped ? 1 : 0), "");
  if (mapped) {
    EXPECT_EQ(ReadWholeFile(outPath),
              "printed before\n" + std::string(kErrorBanner) + "Script::LoadFile :: Couldn't load " + path_ + "\n\n");
  }
}

// Writes the texts as one token each (blanks escaped), so that every
// conversion is checked both alone and through the tokenizer.
std::string AsTokens(const std::vector<std::string>& texts) {
  std::string file;
  for (const std::string& text : texts) {
    for (char c : text) file += c == ' ' || c == '\t' ? std::string("\\") + c : std::string(1, c);
    file += "\n";
  }
  return file;
}

TEST_F(ScriptTest, IntegersFollowTheCLibrary) {
  struct Case {
    std::string text;
    int32_t value;
  } cases[] = {
      {"42", 42}, {"+7", 7}, {"-13", -13}, {"12abc", 12}, {"abc", 0}, {" \t5", 5}, {"3.9", 3}, {"--1", 0},
      {"99999999999", INT32_MAX}, {"-99999999999", INT32_MIN}, {"-2147483648", INT32_MIN}, {"7//x", 7},
  };
  std::vector<std::string> texts;
  for (const Case& c : cases) texts.push_back(c.text);
  auto script = Load(AsTokens(texts));
  for (const Case& c : cases) {
    EXPECT_EQ(ParseInt(c.text.c_str()), c.value) << c.text;
    EXPECT_EQ(script->ReadInt(true), c.value) << c.text;
  }
  EXPECT_EQ(ParseInt(""), 0);
}

TEST_F(ScriptTest, RealsMatchTheCLibrary) {
  std::vector<std::string> texts = {
      "1.5",   "+2.5",    "-3e2",    "1e",        "1e+",      ".5",   "5.",   "-.5e1x", "abc",
      "12abc", "0x10",    "-0x1p-2", "inf",       "-Infinity", "nan",  "NaN(1)", "1e400", "-1e400",
      "1e-400", "4.9e-324", " 7",    "--1",       "+-1",      ".",    "-",    "0.1",    "123456.789012",
      "3.4028235677973366e38", "1.00000005960464477539", "1.5;x", "2.5//x", "3.5/2", "-0", "12345678901234567890.5",
      // Fractions of six digits, as "%f" writes them, and their neighbours.
      "-0.000000", "9.999999", "0.123456e3", "1.1234567", "2.12345", "7.123456x", "3.141592;c", "5.123456.7",
      "1234567890123.999999", "12345678901234.999999",
  };
  // Many generated decimals of every shape the exporter and hand edits give.
  uint64_t seed = 42;
  auto next = [&seed] {
    seed = seed * 6364136223846793005u + 1442695040888963407u;
    return seed >> 11;
  };
  for (int i = 0; i < 20000; ++i) {
    char text[64];
    double magnitude = static_cast<double>(next() % 2000000000) / std::pow(10.0, static_cast<double>(next() % 12));
    switch (i % 4) {
      case 0: std::snprintf(text, sizeof text, "%f", magnitude); break;
      case 1: std::snprintf(text, sizeof text, "-%.*f", static_cast<int>(next() % 20), magnitude); break;
      case 2: std::snprintf(text, sizeof text, "%.*e", static_cast<int>(next() % 25), magnitude); break;
      default: std::snprintf(text, sizeof text, "%llue%d", static_cast<unsigned long long>(next() % 100000000000ull),
                             static_cast<int>(next() % 60) - 30); break;
    }
    texts.push_back(text);
  }
  auto script = Load(AsTokens(texts));
  for (const std::string& text : texts) {
    // The token ends at a comment start, as the tokenizer reads it.
    std::string token = text.substr(0, std::min(text.find(';'), text.find("//")));
    double expected = std::strtod(token.c_str(), nullptr);
    double alone = ParseReal(token.c_str());
    double read = script->ReadReal(true);
    if (std::isnan(expected)) {
      EXPECT_TRUE(std::isnan(alone) && std::isnan(read)) << text;
    } else {
      ASSERT_EQ(std::memcmp(&alone, &expected, sizeof alone), 0) << text << ": " << alone << " vs " << expected;
      ASSERT_EQ(std::memcmp(&read, &expected, sizeof read), 0) << text << ": " << read << " vs " << expected;
    }
  }
  EXPECT_EQ(ParseReal("+2.5"), 2.5);
  EXPECT_EQ(ParseReal("12abc"), 12.0);
  EXPECT_TRUE(std::isinf(ParseReal("inf")));
}

}  // namespace
