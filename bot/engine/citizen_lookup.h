// Blocking citizen lookups of the current instance.
#pragma once

#include <string>

namespace corvane {

// The name of citizen `number`, or "<error, reason: ...>" with the reason
// text when the lookup fails.
std::string CitizenNameText(int number);

// The raw lookup: 0 and the name, or the failing reason. The library does
// not export lv_citizen_attributes_by_number yet, so for now every lookup
// fails with 474 "not available".
int LookUpCitizenName(int number, std::string& name);

}  // namespace corvane
