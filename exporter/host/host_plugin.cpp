// Host utilities for plug-ins.
#include "exporter/host/host_plugin.h"

#include <cstdlib>
#include <string>

#include "exporter/host/host_user.h"

namespace host {

// zfree calls std::free, so the interface table must come from the C allocator.
ClassDesc::~ClassDesc() { zfree(interfaceTable_); }

void InitCustomControls(ModuleHandle) {}

// Only logs the failure as a line and returns, so execution goes on.
void assert1(int line, const char* file) {
  ShowLine("assertion failed: " + std::string(file) + "(" + std::to_string(line) + ")");
}

void zfree(void* p) { std::free(p); }

}  // namespace host
