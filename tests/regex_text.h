// Regular expressions for the tests' log checks, compiled in one place:
// std::regex costs seconds of compile time in every file that instantiates
// it, and the shared fixtures would otherwise bring it into dozens.
// Patterns are ECMAScript, as std::regex takes them by default.
#pragma once

#include <string>
#include <vector>

namespace lvtest {

// True when `pattern` matches somewhere in `text`.
bool RegexSearch(const std::string& text, const std::string& pattern);
// The first match: the whole match, then each group; empty when none.
std::vector<std::string> RegexFirst(const std::string& text, const std::string& pattern);
// Every match, each as RegexFirst gives it, in order.
std::vector<std::vector<std::string>> RegexAll(const std::string& text, const std::string& pattern);
// How many times `pattern` matches in `text`.
int RegexCount(const std::string& text, const std::string& pattern);
// `text` with every character that is special in a pattern escaped.
std::string RegexEscape(const std::string& text);

}  // namespace lvtest
