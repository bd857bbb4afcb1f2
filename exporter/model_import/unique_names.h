// Names that differ from each other without regard to letter case.
#ifndef EXPORTER_MODEL_IMPORT_UNIQUE_NAMES_H_
#define EXPORTER_MODEL_IMPORT_UNIQUE_NAMES_H_

#include <set>
#include <string>

namespace host {

class UniqueNames {
 public:
  // The wanted name when no earlier name equals it without regard to case,
  // else the wanted name with the first free suffix "_2", "_3", ...; an
  // empty name counts as fallback.
  std::string Claim(const std::string& wanted, const std::string& fallback);

 private:
  std::set<std::string> taken_;  // lower case
};

}  // namespace host

#endif  // EXPORTER_MODEL_IMPORT_UNIQUE_NAMES_H_
