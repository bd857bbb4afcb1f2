// Reading a script of user actions (JSON) into the scripted user of the
// host layer. The format is described in exporter/README.md.
#ifndef EXPORTER_HOST_PROGRAM_ACTION_SCRIPT_H_
#define EXPORTER_HOST_PROGRAM_ACTION_SCRIPT_H_

#include <string>

namespace host {

// Adds every step to the scripted user; throws ScriptError on a bad script.
void ParseActionScript(const std::string& jsonText);
void LoadActionScript(const std::string& path);

}  // namespace host

#endif  // EXPORTER_HOST_PROGRAM_ACTION_SCRIPT_H_
