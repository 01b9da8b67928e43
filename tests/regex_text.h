// Regular expressions for the tests' log checks, compiled in one place:
// std::regex costs seconds of compile time in every file that instantiates
// it, and the shared fixtures would otherwise bring it into dozens.
#pragma once

#include <string>

namespace lvtest {

// True when `pattern` (ECMAScript) matches somewhere in `text`.
bool RegexSearch(const std::string& text, const std::string& pattern);
// `text` with every character that is special in a pattern escaped.
std::string RegexEscape(const std::string& text);

}  // namespace lvtest
