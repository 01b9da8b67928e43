/*
 * Evaluates a one-line arithmetic expression by recursive descent and turns the result into the
 * whole-number text that gets remembered. Calculate lower-cases the text, builds a Parser over it,
 * reads the first token and calls Level1. From there the levels descend in order of binding:
 * assignment, sum, product, power, sign, then parentheses, numbers, calls and names. Each level
 * works on the Parser's one current token and calls Next to move on, so a level is always entered
 * with its first token already read. Any error is thrown as a Failure from whatever depth and
 * caught only in Calculate; variables live in the Parser and so last for a single Calculate call.
 */
#include "config/calculator.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <utility>

namespace corvane {
namespace {

// The constants as the calculator has always known them; deg and rad use
// the same pi so that deg(pi) is exactly 180.
constexpr double kPi = 3.14159265358979;
constexpr double kE = 2.71828182845905;

// Thrown with a CalcError code from any depth of the parser; only Calculate catches it.
struct Failure {
  int code;
};

// A callable entry: `arguments` tells which pointer is set, `one` for 1 and `two` for 2, and Call
// picks the pointer by that same count.
struct Function {
  const char *name;
  int arguments;
  double (*one)(double);
  double (*two)(double, double);
};

// Searched by exact name in Call; every name here is lower case because the whole expression is
// lower-cased before parsing.
const Function kFunctions[] = {
    {"sin", 1, [](double x) { return std::sin(x); }, nullptr},
    {"cos", 1, [](double x) { return std::cos(x); }, nullptr},
    {"tan", 1, [](double x) { return std::tan(x); }, nullptr},
    {"asin", 1, [](double x) { return std::asin(x); }, nullptr},
    {"acos", 1, [](double x) { return std::acos(x); }, nullptr},
    {"atan", 1, [](double x) { return std::atan(x); }, nullptr},
    {"sinh", 1, [](double x) { return std::sinh(x); }, nullptr},
    {"cosh", 1, [](double x) { return std::cosh(x); }, nullptr},
    {"tanh", 1, [](double x) { return std::tanh(x); }, nullptr},
    {"exp", 1, [](double x) { return std::exp(x); }, nullptr},
    {"log", 1, [](double x) { return std::log(x); }, nullptr},
    {"log10", 1, [](double x) { return std::log10(x); }, nullptr},
    {"sqrt", 1, [](double x) { return std::sqrt(x); }, nullptr},
    {"floor", 1, [](double x) { return std::floor(x); }, nullptr},
    {"ceil", 1, [](double x) { return std::ceil(x); }, nullptr},
    {"abs", 1, [](double x) { return std::fabs(x); }, nullptr},
    {"hypot", 2, nullptr, [](double x, double y) { return std::hypot(x, y); }},
    {"deg", 1, [](double x) { return x * 180.0 / kPi; }, nullptr},
    {"rad", 1, [](double x) { return x * kPi / 180.0; }, nullptr},
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsNameChar(char c) { return IsLetter(c) || IsDigit(c) || c == '_'; }
bool IsBlank(char c) { return c == ' ' || c == '\t'; }
// Wider than IsBlank, since it also takes newline, vertical tab, form feed and carriage return; it
// is used for environment text and the setting list, never between tokens.
bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
// The single-character tokens. '=' is consumed only by Level1 after a name, so in "1 = 2" it
// simply ends the expression and the rest stays unread.
bool IsDelimiter(char c) {
  switch (c) {
    case '%': case '(': case ')': case '*': case '+': case ',':
    case '-': case '/': case '=': case '^':
      return true;
    default:
      return false;
  }
}
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

// A decimal number that does not fit a double: beyond the largest one it
// is infinite, below the smallest one 0. `text` starts at its digits.
double OutOfRange(std::string_view text, bool negative) {
  // Only the decimal exponent of the leading significant digit is worked out, because the digits'
  // values no longer matter once the number overflows or underflows. Example: "1e400" gives
  // magnitude 0 from its one integer digit, plus 400, so HUGE_VAL; "0.001e-400" gives -3 - 400, so
  // 0.
  std::size_t i = 0;
  long long magnitude = 0;  // decimal exponent of the first significant digit
  bool significant = false;
  while (i < text.size() && text[i] == '0') ++i;
  while (i < text.size() && IsDigit(text[i])) {
    significant = true;
    ++magnitude;
    ++i;
  }
  if (significant) {
    --magnitude;
    while (i < text.size() && (IsDigit(text[i]) || text[i] == '.')) ++i;
  } else if (i < text.size() && text[i] == '.') {
    ++i;
    magnitude = -1;
    while (i < text.size() && text[i] == '0') {
      --magnitude;
      ++i;
    }
    while (i < text.size() && IsDigit(text[i])) ++i;
  }
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    bool minus = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) minus = text[i++] == '-';
    long long exponent = 0;
    while (i < text.size() && IsDigit(text[i])) {
      // Capped so that the accumulation cannot overflow; past a billion only the exponent's sign
      // decides the result.
      if (exponent < 1000000000) exponent = exponent * 10 + (text[i] - '0');
      ++i;
    }
    magnitude += minus ? -exponent : exponent;
  }
  // A non-negative magnitude means the number overflowed, a negative one that it underflowed.
  const double value = magnitude >= 0 ? HUGE_VAL : 0.0;
  return negative ? -value : value;
}

// A run of digits and "." as a number: a second "." ends it, "." alone is 0.
// Independent of the locale, which may use a decimal comma.
double NumberRun(std::string_view run) {
  double value = 0;
  // Fixed format accepts no exponent, matching the lexer, which never puts 'e' in a number run:
  // "1e5" reads as 1 followed by the name "e5", which is left unread.
  auto [end, ec] = std::from_chars(run.data(), run.data() + run.size(), value, std::chars_format::fixed);
  // A run of hundreds of digits overflows a double and becomes infinite, which CalcWholeNumberText
  // then writes as "-2147483648".
  if (ec == std::errc::result_out_of_range) return OutOfRange(run, false);
  // Covers runs with no digit before their second '.', such as "." or "..".
  if (ec != std::errc()) return 0;
  return value;
}

// An environment variable's text as a decimal number: leading white space
// and a sign allowed, an exponent too; anything unreadable is 0.
double EnvironmentNumber(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && IsSpace(text[i])) ++i;
  bool negative = false;
  // from_chars accepts no leading '+', and OutOfRange needs the sign as well, so the sign is taken
  // here.
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  text.remove_prefix(i);
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) return 0;  // "--5" is not a number
  double value = 0;
  // General format reads fixed or scientific notation, so "1.5e3" gives 1500; anything after the
  // number is ignored.
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
  // The sign goes through OutOfRange, so "-1e400" gives -HUGE_VAL.
  if (ec == std::errc::result_out_of_range) return OutOfRange(text, negative);
  if (ec != std::errc()) return 0;
  return negative ? -value : value;
}

std::optional<std::string> ProcessEnvironment(const std::string &name) {
  const char *value = std::getenv(name.c_str());
  if (!value) return std::nullopt;
  return std::string(value);
}

class Parser {
 public:
  // allowedEnv and readEnv are held by reference and must outlive the Parser, which Calculate
  // keeps local to one call.
  Parser(std::string text, const std::vector<std::string> &allowedEnv, const CalcEnvReader &readEnv)
      : text_(std::move(text)), allowedEnv_(allowedEnv), readEnv_(readEnv) {}

  // Reads the next token; blanks around it are skipped.
  void Next() {
    SkipBlanks();
    // Cleared on every call, so a Name or Delimiter token never carries a stale text or number.
    token_.clear();
    number_ = 0;
    // End persists: any further Next keeps returning End.
    if (pos_ >= text_.size()) {
      kind_ = Kind::End;
      return;
    }
    const char c = text_[pos_];
    if (IsDelimiter(c)) {
      kind_ = Kind::Delimiter;
      // A delimiter is a one-character token_, and Is() reads only token_[0].
      token_ = c;
      ++pos_;
    } else if (IsDigit(c) || c == '.') {
      kind_ = Kind::Number;
      const std::size_t start = pos_;
      while (pos_ < text_.size() && (IsDigit(text_[pos_]) || text_[pos_] == '.')) ++pos_;
      const std::string_view run(text_.data() + start, pos_ - start);
      // The value comes from the whole run, so a long number is never misread.
      number_ = NumberRun(run);
      // Only the kept text is cut to kCalcMaxToken; number_ already holds the value of the full
      // run.
      token_ = run.substr(0, kCalcMaxToken);
    } else if (IsLetter(c) || c == '_') {
      kind_ = Kind::Name;
      const std::size_t start = pos_;
      while (pos_ < text_.size() && IsNameChar(text_[pos_])) ++pos_;
      // An over-long name is one token, cut to the token length.
      token_.assign(text_, start, std::min(pos_ - start, kCalcMaxToken));
    } else {
      // Any other character, '!' or a non-ASCII byte for example, ends evaluation with error 1.
      throw Failure{kCalcUnexpectedCharacter};
    }
    // Skipping blanks after the token leaves pos_ on the next non-blank character. NextCharIs
    // relies on this to see "x = 1" as an assignment and "sqrt (2)" as a call.
    SkipBlanks();
  }

  bool AtEnd() const { return kind_ == Kind::End; }

  // Assignment, or a sum.
  double Level1() {
    // Recognised only where a Level1 starts: the whole expression, a parenthesised part or a
    // function argument. So "(x=2)*x" gives 4.
    if (kind_ == Kind::Name && NextCharIs('=')) {
      const std::string name = VariableName(token_);
      Next();  // "="
      Next();
      // Nothing after "=" removes the variable and gives 0; "(x=)" instead reaches ')' in Level6
      // and fails with error 1.
      if (kind_ == Kind::End) {
        RemoveVariable(name);
        return 0;
      }
      const double value = Level2();
      // A new name beyond kCalcMaxVariables throws error 5, while reassigning an existing name
      // always succeeds.
      SetVariable(name, value);
      return value;
    }
    return Level2();
  }

 private:
  enum class Kind { End, Delimiter, Number, Name };

  bool Is(char delimiter) const { return kind_ == Kind::Delimiter && token_[0] == delimiter; }
  bool NextCharIs(char c) const { return pos_ < text_.size() && text_[pos_] == c; }

  void SkipBlanks() {
    while (pos_ < text_.size() && IsBlank(text_[pos_])) ++pos_;
  }

  double Level2() {
    double value = Level3();
    // Left-associative: "8-3-2" is (8-3)-2 = 3.
    while (Is('+') || Is('-')) {
      const char op = token_[0];
      Next();
      const double right = Level3();
      value = op == '+' ? value + right : value - right;
    }
    return value;
  }

  double Level3() {
    double value = Level4();
    while (Is('*') || Is('/') || Is('%')) {
      const char op = token_[0];
      Next();
      const double right = Level4();
      if (op == '*') {
        value *= right;
      } else {
        // Checked for '/' and '%' alike, so "5 % 0" is error 3 rather than a NaN.
        if (right == 0) throw Failure{kCalcDivisionByZero};
        // fmod keeps the dividend's sign: "-7 % 3" is -1 and "7 % -3" is 1.
        value = op == '/' ? value / right : std::fmod(value, right);
      }
    }
    return value;
  }

  // One "^" only: whatever follows a second one is left unread.
  double Level4() {
    // The sign binds in Level5, below the power, so "-2^2" is (-2)^2 = 4 and "2^-1" is 0.5;
    // "2^3^2" gives 8.
    double value = Level5();
    if (Is('^')) {
      Next();
      value = std::pow(value, Level5());
    }
    return value;
  }

  double Level5() {
    if (Is('+') || Is('-')) {
      // Only one sign is taken: in "--2" the second '-' reaches Level6 as the token and fails with
      // error 1.
      const bool negate = token_[0] == '-';
      Next();
      const double value = Level6();
      return negate ? -value : value;
    }
    return Level6();
  }

  double Level6() {
    if (Is('(')) {
      // Depth is counted before reading on, so nesting past kCalcMaxNesting stops with error 1. A
      // Failure skips Leave, which does not matter because Calculate discards the Parser.
      Enter();
      Next();
      if (Is(')')) throw Failure{kCalcMissingArgument};
      const double value = Level1();
      if (!Is(')')) throw Failure{kCalcUnbalancedParenthesis};
      Next();
      Leave();
      return value;
    }
    if (kind_ == Kind::Number) {
      const double value = number_;
      Next();
      return value;
    }
    if (kind_ == Kind::Name) {
      // A name directly followed by '(' is always a call, so an unknown function name is error 6,
      // not 4.
      if (NextCharIs('(')) return Call();
      const double value = NameValue();
      Next();
      return value;
    }
    // A value is missing: at the end, or an operator stands in its place.
    throw Failure{kind_ == Kind::End ? kCalcMissingArgument : kCalcUnexpectedCharacter};
  }

  double Call() {
    // The current token is still the name; it must equal a table name in full, and when several
    // match, the last one wins.
    const Function *function = nullptr;
    for (const Function &f : kFunctions)
      if (token_ == f.name) function = &f;
    if (!function) throw Failure{kCalcUnknownFunction};
    Enter();
    Next();  // "("
    double arguments[4] = {};
    int count = 0;
    do {
      // Each pass steps past "(" or "," onto the first token of the argument.
      Next();
      if (kind_ == Kind::End || Is(',') || Is(')')) throw Failure{kCalcMissingArgument};
      arguments[count++] = Level1();
    } while (count < 4 && Is(','));
    if (count != function->arguments) throw Failure{kCalcWrongArgumentCount};
    // Checked like any parenthesis: "sqrt(2 3) + 1" must not pass as 1.
    if (!Is(')')) throw Failure{kCalcUnbalancedParenthesis};
    Next();
    Leave();
    // The count check above means the pointer chosen here is the one the table sets.
    return function->arguments == 1 ? function->one(arguments[0])
                                    : function->two(arguments[0], arguments[1]);
  }

  // "_name" is an environment variable the owner allowed; otherwise a
  // variable, then a constant.
  double NameValue() const {
    if (token_[0] == '_') {
      // The token is already lower case, so the list match ignores case, and the variable is then
      // read under the list's own spelling.
      const std::string_view wanted = std::string_view(token_).substr(1);
      for (const std::string &allowed : allowedEnv_) {
        if (!SameNoCase(allowed, wanted)) continue;
        std::optional<std::string> text = readEnv_ ? readEnv_(allowed) : ProcessEnvironment(allowed);
        // The search stops at the first matching list name, so a later spelling of the same name
        // is never tried.
        if (!text) break;  // allowed but not set
        // Unreadable text counts as 0 rather than an error.
        return EnvironmentNumber(*text);
      }
      throw Failure{kCalcUnknownName};
    }
    // Variables are looked up before constants, so "pi=3" hides pi for the rest of the expression.
    const std::string name = VariableName(token_);
    for (const auto &variable : variables_)
      if (variable.first == name) return variable.second;
    if (token_ == "pi") return kPi;
    if (token_ == "e") return kE;
    throw Failure{kCalcUnknownName};
  }

  // Two names equal in their first kCalcMaxVariableName characters share one variable.
  static std::string VariableName(const std::string &token) {
    return token.substr(0, kCalcMaxVariableName);
  }

  void SetVariable(const std::string &name, double value) {
    for (auto &variable : variables_) {
      if (variable.first == name) {
        variable.second = value;
        return;
      }
    }
    if (variables_.size() >= static_cast<std::size_t>(kCalcMaxVariables)) throw Failure{kCalcVariableTableFull};
    variables_.emplace_back(name, value);
  }

  void RemoveVariable(const std::string &name) {
    for (auto it = variables_.begin(); it != variables_.end(); ++it) {
      if (it->first == name) {
        variables_.erase(it);
        return;
      }
    }
  }

  void Enter() {
    if (++depth_ > kCalcMaxNesting) throw Failure{kCalcUnexpectedCharacter};
  }
  void Leave() { --depth_; }

  std::string text_;
  // Index of the first unread character; after Next it sits past the current token and the blanks
  // after it.
  std::size_t pos_ = 0;
  Kind kind_ = Kind::End;
  std::string token_;
  double number_ = 0;
  // In order of first assignment and searched linearly; holds at most kCalcMaxVariables entries.
  std::vector<std::pair<std::string, double>> variables_;
  // Parentheses and calls currently entered.
  int depth_ = 0;
  const std::vector<std::string> &allowedEnv_;
  const CalcEnvReader &readEnv_;
};

}  // namespace

// Example: " HOME , ,path" gives "HOME" and "path". Empty items from repeated or trailing commas
// are dropped, and an empty setting gives an empty list.
std::vector<std::string> ParseCalcEnvList(std::string_view setting) {
  std::vector<std::string> names;
  while (true) {
    const std::size_t comma = setting.find(',');
    std::string_view item = setting.substr(0, comma);
    while (!item.empty() && IsSpace(item.front())) item.remove_prefix(1);
    while (!item.empty() && IsSpace(item.back())) item.remove_suffix(1);
    if (!item.empty()) names.emplace_back(item);
    if (comma == std::string_view::npos) break;
    setting.remove_prefix(comma + 1);
  }
  return names;
}

std::string CalcWholeNumberText(double value) {
  // Example: 3.9 gives "3" and -3.9 gives "-3", while 2147483648.5 truncates past the upper bound.
  const double whole = std::trunc(value);
  // Not a number, infinite or beyond 32 bits: the one value that says so.
  if (!(whole >= -2147483648.0 && whole <= 2147483647.0)) return "-2147483648";
  return std::to_string(static_cast<std::int32_t>(whole));
}

CalcResult Calculate(std::string_view expression, const std::vector<std::string> &allowedEnv,
                     const CalcEnvReader &readEnv) {
  std::string text(expression);
  // Lower-casing the whole text makes function names, constants and "_NAME" independent of case;
  // numbers are unaffected.
  for (char &c : text) c = Lower(c);
  Parser parser(std::move(text), allowedEnv, readEnv);
  CalcResult result;
  try {
    parser.Next();
    // Blanks alone are error 9, while a lone operator goes on and fails in Level6.
    if (parser.AtEnd()) throw Failure{kCalcEmptyExpression};
    // Whatever follows a complete expression is not examined.
    result.value = parser.Level1();
    result.text = CalcWholeNumberText(result.value);
  } catch (const Failure &failure) {
    result.error = failure.code;
    result.value = 0;
    result.text = "0";
  }
  return result;
}

}  // namespace corvane
