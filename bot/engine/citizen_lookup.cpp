/*
 * Wraps the library's blocking citizen lookups, turning a failed lookup into "<error, reason:
 * ...>" text fit for a chat reply.
 */
#include "engine/citizen_lookup.h"

#include "config/reason_texts.h"
#include "engine/text.h"
#include "lv.h"

namespace corvane {

int LookUpCitizenName(int number, std::string& name) {
  name.clear();
  int rc = lv_citizen_attributes_by_number(number);
  if (rc != 0) return rc;
  const char* text = lv_string(LV_CITIZEN_NAME);
  // A null name from the library becomes an empty string.
  name = text ? text : "";
  return 0;
}

std::string CitizenNameText(int number) {
  std::string name;
  int rc = LookUpCitizenName(number, name);
  if (rc != 0) return FormatText("<error, reason: %s>", {ReasonText(rc)});
  return name;
}

std::string CitizenNumberText(std::string_view name) {
  std::string text(name);
  int rc = lv_citizen_attributes_by_name(text.c_str());
  if (rc != 0) return FormatText("<error, reason: %s>", {ReasonText(rc)});
  // The number is read only after the lookup returned 0.
  return std::to_string(lv_int(LV_CITIZEN_NUMBER));
}

}  // namespace corvane
