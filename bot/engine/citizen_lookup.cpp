#include "engine/citizen_lookup.h"

#include "config/reason_texts.h"
#include "engine/text.h"
#include "lv.h"

namespace corvane {

int LookUpCitizenName(int number, std::string& name) {
  // Becomes lv_citizen_attributes_by_number(number) followed by
  // LV_CITIZEN_NAME once the library has the export.
  (void)number;
  name.clear();
  return LV_RC_NOT_AVAILABLE;
}

std::string CitizenNameText(int number) {
  std::string name;
  int rc = LookUpCitizenName(number, name);
  if (rc != 0) return FormatText("<error, reason: %s>", {ReasonText(rc)});
  return name;
}

}  // namespace corvane
