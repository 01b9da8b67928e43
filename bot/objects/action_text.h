// Texts in objects' action lines: the name an action gives its object, and
// the safe form of anything a visitor or a file supplies for an action.
//
// An action line is a list of triggers separated by ";", each a list of
// commands separated by ","; "create name door, solid off" names its object
// "door".
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace corvane {

// The name an action gives its object, or none: the word after the last
// "name" that is neither the first word nor follows a ";". Commas and
// semicolons are words of their own; tabs and line ends are blanks.
std::optional<std::string> ObjectNameFromAction(std::string_view action);

// A value inserted into an action line stays one argument of one command:
// it is cut at the first line end, ";" or "," (which would start another
// trigger or command) and at a NUL.
std::string_view SafeActionArgument(std::string_view text);

}  // namespace corvane
