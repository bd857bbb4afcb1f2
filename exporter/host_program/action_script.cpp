// The action script reader: dialog answers and Cancel in the progress window.
#include "exporter/host_program/action_script.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "exporter/host/host_user.h"

using nlohmann::json;

void ParseActionScript(const std::string& jsonText) {
  json steps;
  try {
    steps = json::parse(jsonText);
    if (!steps.is_array()) throw ScriptError("the action script must be a JSON array");
    for (const json& step : steps) {
      if (step.contains("cancelAt")) {
        AddCancelTrigger(step["cancelAt"].get<std::string>());
        continue;
      }
      DialogAction action;
      action.caption = step.value("dialog", "");
      if (step.contains("type")) {
        for (const auto& [id, text] : step["type"].items()) {
          action.fields.emplace_back(std::stoi(id), text.get<std::string>());
        }
      }
      if (step.contains("press")) {
        const json& press = step["press"];
        action.press = press.is_number() ? std::to_string(press.get<int>()) : press.get<std::string>();
      }
      AddDialogAction(action);
    }
  } catch (const json::exception& e) {
    throw ScriptError(std::string("bad action script: ") + e.what());
  } catch (const std::invalid_argument&) {
    throw ScriptError("bad action script: field ids are numbers");
  }
}

void LoadActionScript(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw ScriptError("cannot read action script " + path);
  std::stringstream text;
  text << in.rdbuf();
  ParseActionScript(text.str());
}
