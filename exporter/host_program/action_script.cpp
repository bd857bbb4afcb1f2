// The action script reader: dialog answers and Cancel in the progress window.
#include "exporter/host_program/action_script.h"

#include <charconv>
#include <cstdint>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

#include "exporter/host/host_user.h"
#include "exporter/host_program/json_numbers.h"

namespace host {

using nlohmann::json;

namespace {

// The bounds of a 32-bit int, shared by field ids and by numeric press values.
constexpr long long kIntMin = std::numeric_limits<int32_t>::min();
constexpr long long kIntMax = std::numeric_limits<int32_t>::max();

// A control id written as a member name: a whole number in the int range.
int ControlId(const std::string& text, const std::string& where) {
  long long id = 0;
  const char* end = text.data() + text.size();
  // from_chars takes no leading '+' and skips no blanks, so " 5" and "+5" fail as not a number; a
  // ptr short of end catches trailing text such as "12x".
  std::from_chars_result result = std::from_chars(text.data(), end, id);
  if (text.empty() || result.ptr != end || result.ec == std::errc::invalid_argument) {
    throw JsonValueError(where + ": field ids are numbers, not \"" + text + "\"");
  }
  // Both a value too big for long long and one that only exceeds int, such as "3000000000", end up
  // here.
  if (result.ec == std::errc::result_out_of_range || id < kIntMin || id > kIntMax) {
    throw JsonValueError(where + ": " + text + " is out of range (" + std::to_string(kIntMin) + " to " +
                         std::to_string(kIntMax) + ")");
  }
  return static_cast<int>(id);
}

}  // namespace

void ParseActionScript(const std::string& jsonText) {
  json steps;
  try {
    steps = json::parse(jsonText);
    if (!steps.is_array()) throw ScriptError("the action script must be a JSON array");
    for (size_t i = 0; i < steps.size(); ++i) {
      const json& step = steps[i];
      const std::string where = "steps[" + std::to_string(i) + "]";
      // A cancelAt step only adds a Cancel trigger; any other keys in that step are ignored.
      if (step.contains("cancelAt")) {
        AddCancelTrigger(step["cancelAt"].get<std::string>());
        continue;
      }
      DialogAction action;
      // A step without "dialog" gets an empty caption; a step without "type" or "press" leaves
      // those parts empty.
      action.caption = step.value("dialog", "");
      if (step.contains("type")) {
        for (const auto& [id, text] : step["type"].items()) {
          action.fields.emplace_back(ControlId(id, where + ".type"), text.get<std::string>());
        }
      }
      if (step.contains("press")) {
        const json& press = step["press"];
        // A numeric press is checked against the int range and turned into its decimal text, so 2
        // becomes "2"; a value that is neither a number nor a string makes get throw a type error.
        action.press = press.is_number()
                           ? std::to_string(ReadWholeNumber(press, where + ".press", kIntMin, kIntMax))
                           : press.get<std::string>();
      }
      // Steps are added one at a time, so the steps before a failing one stay added when the
      // ScriptError is thrown.
      AddDialogAction(action);
    }
  } catch (const json::exception& e) {
    throw ScriptError(std::string("bad action script: ") + e.what());
  } catch (const JsonValueError& e) {
    throw ScriptError(std::string("bad action script: ") + e.what());
  }
}

void LoadActionScript(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw ScriptError("cannot read action script " + path);
  std::stringstream text;
  text << in.rdbuf();
  try {
    ParseActionScript(text.str());
  } catch (const ScriptError& e) {
    // The path goes in front, giving for example "a.json: bad action script: ...".
    throw ScriptError(path + ": " + e.what());
  }
}

}  // namespace host
