// Checked numbers from JSON values. A JSON number may be held as a signed
// or unsigned 64-bit integer or as a double; each is compared in its own
// type, so nothing converts out of range.
#include "exporter/host_program/json_numbers.h"

#include <cassert>
#include <cmath>
#include <cstdint>
#include <limits>

namespace host {

namespace {

[[noreturn]] void OutOfRange(const nlohmann::json& value, const std::string& where, const std::string& range) {
  throw JsonValueError(where + ": " + value.dump() + " is out of range" + range);
}

std::string Range(long long low, long long high) {
  return " (" + std::to_string(low) + " to " + std::to_string(high) + ")";
}

}  // namespace

long long ReadWholeNumber(const nlohmann::json& value, const std::string& where, long long low, long long high) {
  if (value.is_number_unsigned()) {
    uint64_t n = value.get<uint64_t>();
    if (high < 0 || n > static_cast<uint64_t>(high) || static_cast<long long>(n) < low) {
      OutOfRange(value, where, Range(low, high));
    }
    return static_cast<long long>(n);
  }
  if (value.is_number_integer()) {
    int64_t n = value.get<int64_t>();
    if (n < low || n > high) OutOfRange(value, where, Range(low, high));
    return n;
  }
  if (value.is_number_float()) {
    double d = value.get<double>();
    if (!std::isfinite(d) || d != std::floor(d)) {
      throw JsonValueError(where + ": expected a whole number, not " + value.dump());
    }
    // The bounds are exact as doubles (see the header); d is whole.
    assert(std::fabs(static_cast<double>(low)) <= 0x1p53 && std::fabs(static_cast<double>(high)) <= 0x1p53);
    if (d < static_cast<double>(low) || d > static_cast<double>(high)) OutOfRange(value, where, Range(low, high));
    return static_cast<long long>(d);
  }
  throw JsonValueError(where + ": expected a number, not " + value.dump());
}

float ReadFloatNumber(const nlohmann::json& value, const std::string& where) {
  if (!value.is_number()) throw JsonValueError(where + ": expected a number, not " + value.dump());
  double d = value.get<double>();
  if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) OutOfRange(value, where, "");
  return static_cast<float>(d);
}

}  // namespace host
