// Names as the skeleton text carries them. A name that the compiler's
// reader would not give back exactly is written as a double-quoted string
// with backslash escapes; every other name is written as it is.
#ifndef EXPORTER_SKELETON_NAMES_H_
#define EXPORTER_SKELETON_NAMES_H_

#include <string>

namespace tavlin {

// The name in double quotes: a double quote, a backslash and a line feed
// are escaped with a backslash (line feed as \n); every other byte stands
// as it is.
std::string QuotedName(const std::string& name);

// The name as one token (a "MATERIAL" name): quoted when it is empty or
// holds a byte up to 32 or above 127, a double quote, a backslash, a comma,
// ";" or "//"; otherwise unchanged.
std::string NameAsToken(const std::string& name);

// The name as the rest of a line (a "BONE" name): quoted when reading to
// the end of the line would not give it back (empty, starting with a byte up
// to 32 or above 127 or a comma, holding a line feed, ending with a carriage
// return, longer than 254 bytes) or when it starts with a double quote;
// otherwise unchanged.
std::string NameAsLineText(const std::string& name);

}  // namespace tavlin

#endif  // EXPORTER_SKELETON_NAMES_H_
