// Numbers from the host program's JSON files, checked against the range of
// the member they go into before they are converted.
#ifndef EXPORTER_HOST_PROGRAM_JSON_NUMBERS_H_
#define EXPORTER_HOST_PROGRAM_JSON_NUMBERS_H_

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

namespace host {

// A value that does not fit its member; the text names the member (where)
// and the value.
struct JsonValueError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A whole number from low to high ("1e3" counts); throws JsonValueError.
// The bounds lie within plus or minus 2^53.
long long ReadWholeNumber(const nlohmann::json& value, const std::string& where, long long low, long long high);
// A finite number within the float range; throws JsonValueError.
float ReadFloatNumber(const nlohmann::json& value, const std::string& where);

}  // namespace host

#endif  // EXPORTER_HOST_PROGRAM_JSON_NUMBERS_H_
