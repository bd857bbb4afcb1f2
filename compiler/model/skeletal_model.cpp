/*
 * Model housekeeping: a reset that keeps the ignore list, a lookup in that list that ignores
 * letter case, and copying into fixed-size name fields.
 */
#include "compiler/model/skeletal_model.h"

#include <cstring>
#include <utility>

#include "compiler/console.h"

namespace corvask {

using namespace common;

void ClearModel(SkeletalModel& model) {
  // The list is moved out before the reset and put back afterwards, because assigning a fresh
  // SkeletalModel would otherwise empty it.
  Container<TextString> ignoreList = std::move(model.ignoreList);
  model = SkeletalModel{};
  model.ignoreList = ignoreList;
}

bool IsIgnored(const SkeletalModel& model, const char* name) {
  if (name[0] == '\0') return false;
  for (int32_t i = 1; i <= model.ignoreList.Count(); ++i) {
    if (CompareNoCase(model.ignoreList.ObjectAt(i).Text(), name) == 0) return true;
  }
  return false;
}

void CopyName(char (&field)[NAME_SIZE], const char* text) {
  std::memset(field, 0, NAME_SIZE);
  std::strncpy(field, text, NAME_SIZE - 1);
}

}  // namespace corvask
