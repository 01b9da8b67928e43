// The calculator of the "remember" action: a value that begins with "="
// is evaluated as arithmetic and its whole number is remembered.
//
// Data placeholders are expanded by the caller before evaluation (unknown
// data as "0"), so the calculator itself never looks at remembered data; a
// remembered value that is not a number arrives as a name and is error 4.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

enum CalcError : int {
  kCalcOk = 0,
  kCalcUnexpectedCharacter = 1,
  kCalcUnbalancedParenthesis = 2,
  kCalcDivisionByZero = 3,
  kCalcUnknownName = 4,
  kCalcVariableTableFull = 5,
  kCalcUnknownFunction = 6,
  kCalcWrongArgumentCount = 7,
  kCalcMissingArgument = 8,
  kCalcEmptyExpression = 9,
};

inline constexpr int kCalcMaxVariables = 50;
inline constexpr std::size_t kCalcMaxVariableName = 15;
inline constexpr std::size_t kCalcMaxToken = 31;
// Parentheses and function calls nest at most this deep (error 1 beyond),
// so that no text can exhaust the stack.
inline constexpr int kCalcMaxNesting = 100;

// Reads one environment variable; nothing when it is not set.
using CalcEnvReader = std::function<std::optional<std::string>(const std::string &name)>;

struct CalcResult {
  std::string text;   // what is remembered: the whole number, or "0" on any error
  int error = kCalcOk;
  double value = 0;   // the value before truncation; 0 on any error
};

// The owner's list of environment variables that "_name" may read: the
// setting "calcenv" of section "dictset", names separated by commas, blanks
// around them ignored. Empty: none.
std::vector<std::string> ParseCalcEnvList(std::string_view setting);

// Evaluates an expression (without its leading "="). "_name" reads the
// environment variable "name" only when the list holds it (without regard
// to case, since the expression is lower-cased; the variable is read under
// the list's spelling); any other "_name" is error 4. `readEnv` defaults to
// the process environment.
//
// The text is the value truncated towards zero in decimal; a value that is
// not a number or lies outside the 32-bit range gives "-2147483648". Any
// error gives "0", as the dictionary editor tells the owner for a division
// by zero.
CalcResult Calculate(std::string_view expression, const std::vector<std::string> &allowedEnv = {},
                     const CalcEnvReader &readEnv = {});

// Whole number of a value as the calculator writes it.
std::string CalcWholeNumberText(double value);

}  // namespace corvane
