// Blocking citizen lookups of the current instance: with no callback
// installed the library waits for the universe's answer.
#pragma once

#include <string>
#include <string_view>

namespace corvane {

// The name of citizen `number`, or "<error, reason: ...>" with the reason
// text when the lookup fails.
std::string CitizenNameText(int number);
// The number of citizen `name` in decimal, or "<error, reason: ...>".
std::string CitizenNumberText(std::string_view name);

// The raw lookup: 0 and the name, or the failing reason.
int LookUpCitizenName(int number, std::string& name);

}  // namespace corvane
