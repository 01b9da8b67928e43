/*
 * Checks Calculate, which turns an expression into a CalcResult holding the whole-number text and
 * an error code, with the text "0" whenever the code is non-zero. The cases cover operator order,
 * truncation of the final value toward zero, the mapping of NaN, infinities and out-of-range
 * values to "-2147483648", each error code, and limits on nesting depth, name length and the
 * variable table. Names starting with "_" read environment variables, but only those named in a
 * list from ParseCalcEnvList, through a reader the fixture can replace. The colour name table,
 * ColourByName and AnnounceColour are also checked.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "config/calculator.h"
#include "config/colour_names.h"

namespace corvane {
namespace {

// One expression paired with the exact text and error code it must produce.
struct CalcCase {
  std::string expression;
  std::string text;
  int error;
};

// Uses the one-argument Calculate, so no environment variable is reachable. The expression is
// printed with each failure so the failing case can be identified.
void ExpectCases(const std::vector<CalcCase> &cases) {
  for (const CalcCase &c : cases) {
    const CalcResult result = Calculate(c.expression);
    EXPECT_EQ(result.text, c.text) << "\"" << c.expression << "\"";
    EXPECT_EQ(result.error, c.error) << "\"" << c.expression << "\"";
  }
}

// Only the final value is truncated. In "2 ^ -1 * 8" the 0.5 from the power is multiplied before
// truncation, giving 4, and "7.5 % 2 * 10" keeps 1.5 to give 15.
TEST(Calculator, Expressions) {
  // Assignments take effect at once within the same evaluation and work left to right: "(x = 2) +
  // (x = 3) * x" is 2 + 3 * 3 = 11, and even pi can be reassigned.
  ExpectCases({
      // Truncation towards zero.
      {"7 / 2", "3", 0},
      {"-7 / 2", "-3", 0},
      {"0 - 0.5", "0", 0},
      {"2 ^ 10", "1024", 0},
      {"2 ^ -1 * 8", "4", 0},
      // Precedence and left-to-right order.
      {"2 + 3 * 4", "14", 0},
      {"(2 + 3) * 4", "20", 0},
      {"10 - 2 - 3", "5", 0},
      {"100 / 10 / 5", "2", 0},
      {"2 * 3 ^ 2", "18", 0},
      // The sign belongs to the value before the power is taken.
      {"-2 ^ 2", "4", 0},
      // Only one "^": the rest is not read.
      {"2 ^ 3 ^ 2", "8", 0},
      {"+5", "5", 0},
      // Remainder with the sign of the dividend.
      {"7 % 3", "1", 0},
      {"-7 % 3", "-1", 0},
      {"7.5 % 2 * 10", "15", 0},
      // Numbers: digits and dots; a second dot ends the number, no exponents.
      {"1.2.3 * 10", "12", 0},
      {".5 * 4", "2", 0},
      {"5. * 2", "10", 0},
      {".", "0", 0},
      {"1e5", "1", 0},
      {"\t3\t*  4 ", "12", 0},
      // Functions and constants.
      {"sqrt(16) + abs(-2)", "6", 0},
      {"hypot(3,4)", "5", 0},
      {"hypot( 3 , 2 + 2 )", "5", 0},
      {"deg(pi)", "180", 0},
      {"rad(180) * 1000", "3141", 0},
      {"atan(1) * 4000", "3141", 0},
      {"sin(0) + cos(0)", "1", 0},
      {"exp(0) + log10(1000)", "4", 0},
      {"floor(-2.5)", "-3", 0},
      {"ceil(2.1)", "3", 0},
      {"sqrt(sqrt(256))", "4", 0},
      {"e * 1000", "2718", 0},
      {"pi * 2", "6", 0},
      // Upper case is lower case.
      {"SQRT(9)", "3", 0},
      {"PI", "3", 0},
      // Assignment: stored and also the value.
      {"x = 5", "5", 0},
      {"(x = 4) * x", "16", 0},
      {"pi = 4", "4", 0},
      {"(pi = 4) * pi", "16", 0},
      {"x =", "0", 0},
      {"(x = 2) + (x =  3) * x", "11", 0},
      // Text after a complete expression is not examined.
      {"5 3", "5", 0},
      {"5 )", "5", 0},
      {"5 = 3", "5", 0},
      // 32-bit range.
      {"2147483647", "2147483647", 0},
      {"2147483647.9", "2147483647", 0},
      {"-2147483648", "-2147483648", 0},
      {"2147483648", "-2147483648", 0},
      {"-2147483649", "-2147483648", 0},
      {"65536 * 65536", "-2147483648", 0},
  });
}

// Any error discards the partial value and gives "0". "--5" fails because only one sign may
// precede a value, and "sqrt(2 3)" counts as unbalanced because ")" must follow the argument.
TEST(Calculator, ErrorsGiveZero) {
  // kCalcMissingArgument covers an empty pair of parentheses, an empty argument on either side of
  // a comma, and input that ends where an operand is expected.
  ExpectCases({
      {"", "0", kCalcEmptyExpression},
      {"   \t", "0", kCalcEmptyExpression},
      {"#5", "0", kCalcUnexpectedCharacter},
      {"5 # 3", "0", kCalcUnexpectedCharacter},
      {"5 + * 3", "0", kCalcUnexpectedCharacter},
      {"--5", "0", kCalcUnexpectedCharacter},
      {"(2 + 3", "0", kCalcUnbalancedParenthesis},
      {"((1)", "0", kCalcUnbalancedParenthesis},
      // A function's closing parenthesis is checked like any other.
      {"sqrt(16", "0", kCalcUnbalancedParenthesis},
      {"sqrt(2 3) + 1", "0", kCalcUnbalancedParenthesis},
      {"10 / 0", "0", kCalcDivisionByZero},
      {"2 + 3 / 0", "0", kCalcDivisionByZero},
      {"5 % 0", "0", kCalcDivisionByZero},
      {"1 / (2 - 2)", "0", kCalcDivisionByZero},
      {"1 / -0", "0", kCalcDivisionByZero},
      // A remembered value that is not a number arrives as a name.
      {"abc", "0", kCalcUnknownName},
      {"2 + hello * 3", "0", kCalcUnknownName},
      {"x = y", "0", kCalcUnknownName},
      {"foo(1)", "0", kCalcUnknownFunction},
      {"pi(1)", "0", kCalcUnknownFunction},
      {"hypot(1)", "0", kCalcWrongArgumentCount},
      {"sqrt(1, 2)", "0", kCalcWrongArgumentCount},
      {"hypot(1,2,3,4,5)", "0", kCalcWrongArgumentCount},
      {"()", "0", kCalcMissingArgument},
      {"sqrt()", "0", kCalcMissingArgument},
      {"hypot(1,)", "0", kCalcMissingArgument},
      {"hypot(,1)", "0", kCalcMissingArgument},
      {"sqrt(", "0", kCalcMissingArgument},
      {"5 +", "0", kCalcMissingArgument},
      {"(", "0", kCalcMissingArgument},
  });
}

// NaN, infinities and huge results all become "-2147483648" with error 0, while a vanishingly
// small finite value like 1 / exp(1000) truncates to "0". Dividing by NaN is not reported as
// division by zero.
TEST(Calculator, NotANumberInfinityAndHugeValues) {
  const std::string nines(400, '9');
  ExpectCases({
      {"sqrt(-1)", "-2147483648", 0},
      {"log(0)", "-2147483648", 0},
      {"exp(1000)", "-2147483648", 0},
      {"-exp(1000)", "-2147483648", 0},
      {"cosh(1000) - cosh(1000)", "-2147483648", 0},
      {"exp(1000) % 2", "-2147483648", 0},
      {"0 * exp(1000)", "-2147483648", 0},
      {"1 / exp(1000)", "0", 0},
      {"10 ^ 400", "-2147483648", 0},
      {nines, "-2147483648", 0},
      {nines + " - " + nines, "-2147483648", 0},
      {"0." + std::string(400, '0') + "1 * 1000", "0", 0},
      {"1 / sqrt(-1)", "-2147483648", 0},
  });
  // CalcWholeNumberText applies the same mapping to a double directly, and negative zero prints as
  // "0", not "-0".
  EXPECT_EQ(CalcWholeNumberText(1e300), "-2147483648");
  EXPECT_EQ(CalcWholeNumberText(-0.0), "0");
}

// Over-long names still fail as unknown, and an underscore name longer than any allowed one is
// refused the same way.
TEST(Calculator, OverLongInput) {
  const std::string longName(40, 'q');
  ExpectCases({
      {longName, "0", kCalcUnknownName},
      {longName + "(1)", "0", kCalcUnknownFunction},
      {"_" + longName, "0", kCalcUnknownName},
      // A number is read whole, however long.
      {std::string(100, '0') + "5", "5", 0},
      // Variable names keep their first 15 characters.
      {"(abcdefghijklmnopqrst = 7) * ABCDEFGHIJKLMNOxyz", "49", 0},
  });

  // A flat chain of 100000 additions stays within limits, because the nesting limit counts depth,
  // not length.
  std::string sum = "1";
  for (int i = 1; i < 100000; ++i) sum += "+1";
  EXPECT_EQ(Calculate(sum).text, "100000");

  auto nested = [](int depth, const std::string &inner) {
    return std::string(depth, '(') + inner + std::string(depth, ')');
  };
  // Exactly kCalcMaxNesting levels of parentheses are accepted. One more is reported as an
  // unexpected character, not as an unbalanced parenthesis.
  EXPECT_EQ(Calculate(nested(kCalcMaxNesting, "7")).text, "7");
  EXPECT_EQ(Calculate(nested(kCalcMaxNesting + 1, "7")).error, kCalcUnexpectedCharacter);
  // 200000 levels, whether plain parentheses or nested abs calls, are stopped at the same limit
  // with the same error and the text "0".
  const CalcResult deep = Calculate(nested(200000, "7"));
  EXPECT_EQ(deep.text, "0");
  EXPECT_EQ(deep.error, kCalcUnexpectedCharacter);
  std::string calls;
  for (int i = 0; i < 200000; ++i) calls += "abs(";
  calls += "1" + std::string(200000, ')');
  EXPECT_EQ(Calculate(calls).error, kCalcUnexpectedCharacter);
}

TEST(Calculator, VariableTableHoldsFifty) {
  // Builds "0+(v0=1)+...+(v(n-1)=1)", so a successful result equals the count.
  auto assignments = [](int count) {
    std::string text = "0";
    for (int i = 0; i < count; ++i) text += "+(v" + std::to_string(i) + "=1)";
    return text;
  };
  EXPECT_EQ(Calculate(assignments(50)).text, "50");
  // A 51st distinct name overflows the 50-slot table, and the error replaces the result with "0".
  // Reassigning v0 afterwards uses no slot, so 50 + 2 gives 52.
  const CalcResult full = Calculate(assignments(51));
  EXPECT_EQ(full.error, kCalcVariableTableFull);
  EXPECT_EQ(full.text, "0");
  // Setting a variable again takes no new slot.
  EXPECT_EQ(Calculate(assignments(50) + "+(v0=2)").text, "52");
}

// The variable table starts empty for each call, so a name set by one call is unknown to the next.
TEST(Calculator, VariablesDoNotOutliveAnEvaluation) {
  EXPECT_EQ(Calculate("x = 5").text, "5");
  EXPECT_EQ(Calculate("x").error, kCalcUnknownName);
}

// The reader logs every name it is asked for and answers from env_, returning nullopt for names
// not present. Tests can therefore check which variables were looked up.
class CalculatorEnvironment : public ::testing::Test {
 protected:
  std::map<std::string, std::string> env_;
  std::vector<std::string> asked_;
  CalcEnvReader reader_ = [this](const std::string &name) -> std::optional<std::string> {
    asked_.push_back(name);
    auto it = env_.find(name);
    if (it == env_.end()) return std::nullopt;
    return it->second;
  };
};

// "_corvane_level" is matched as CORVANE_LEVEL, and each reference asks the reader again, hence
// two entries. A name off the list, a bare "_", or a longer name starting with an allowed one
// fails without any lookup. An empty list blocks everything.
TEST_F(CalculatorEnvironment, OnlyListedVariablesAreRead) {
  env_ = {{"CORVANE_LEVEL", "42"}, {"HOME", "5"}, {"SECRET", "9"}};
  const std::vector<std::string> allowed = ParseCalcEnvList("CORVANE_LEVEL");

  const CalcResult level = Calculate("_corvane_level * 2", allowed, reader_);
  EXPECT_EQ(level.error, 0);
  EXPECT_EQ(level.text, "84");
  EXPECT_EQ(Calculate("_CORVANE_LEVEL", allowed, reader_).text, "42");
  EXPECT_EQ(asked_, (std::vector<std::string>{"CORVANE_LEVEL", "CORVANE_LEVEL"}));

  asked_.clear();
  for (const char *expression : {"_home", "_secret + 1", "_", "_corvane_levels"}) {
    const CalcResult result = Calculate(expression, allowed, reader_);
    EXPECT_EQ(result.error, kCalcUnknownName) << expression;
    EXPECT_EQ(result.text, "0") << expression;
  }
  EXPECT_EQ(Calculate("_home", {}, reader_).error, kCalcUnknownName);
  EXPECT_TRUE(asked_.empty()) << "a variable outside the list was read";
}

TEST_F(CalculatorEnvironment, AllowedButUnsetIsUnknown) {
  // A listed name that the reader has no value for is reported as an unknown name.
  EXPECT_EQ(Calculate("_missing + 1", {"missing"}, reader_).error, kCalcUnknownName);
}

// A variable's value is read from its leading number. Leading spaces and one sign are allowed, an
// exponent counts ("1e3" is 1000, unlike in expressions), and trailing text is ignored. Text with
// no number gives 0 without an error, overflow, nan and inf give "-2147483648", and underflow
// gives 0.
TEST_F(CalculatorEnvironment, ValuesAreDecimalNumbers) {
  struct Case {
    std::string value;
    const char *text;
  };
  const Case cases[] = {
      {"7", "7"},          {" -12.5", "-12"}, {"+3", "3"},
      {"1e3", "1000"},     {"2.5x", "2"},     {"abc", "0"},
      {"", "0"},           {"--5", "0"},      {"nan", "-2147483648"},
      {"inf", "-2147483648"}, {"1e999", "-2147483648"}, {"-1e999", "-2147483648"},
      {"1e-999", "0"},     {std::string(500, '9'), "-2147483648"},
  };
  for (const Case &c : cases) {
    env_["V"] = c.value;
    const CalcResult result = Calculate("_v", {"V"}, reader_);
    EXPECT_EQ(result.error, 0) << c.value;
    EXPECT_EQ(result.text, c.text) << "\"" << c.value << "\"";
  }
}

// Without a reader, the process environment is read, and still only for listed names. Without a
// list even PATH is unreachable. The variables are removed afterwards so other tests do not see
// them.
TEST(CalculatorProcessEnvironment, ReadsOnlyListedVariables) {
  ASSERT_EQ(setenv("CORVANE_CALC_TEST", "21", 1), 0);
  ASSERT_EQ(setenv("CORVANE_CALC_HIDDEN", "5", 1), 0);
  const std::vector<std::string> allowed = ParseCalcEnvList(" OTHER , CORVANE_CALC_TEST,");
  EXPECT_EQ(Calculate("_corvane_calc_test * 2", allowed).text, "42");
  EXPECT_EQ(Calculate("_corvane_calc_hidden", allowed).error, kCalcUnknownName);
  EXPECT_EQ(Calculate("_path").error, kCalcUnknownName);
  unsetenv("CORVANE_CALC_TEST");
  unsetenv("CORVANE_CALC_HIDDEN");
}

// Items are split on commas, trimmed of spaces and tabs, and empty ones are dropped. Case and
// order are kept.
TEST(CalculatorEnvList, CommaSeparated) {
  EXPECT_TRUE(ParseCalcEnvList("").empty());
  EXPECT_TRUE(ParseCalcEnvList(" , ,").empty());
  EXPECT_EQ(ParseCalcEnvList("A, b ,,\tC_D "), (std::vector<std::string>{"A", "b", "C_D"}));
}

// Lookup ignores case but needs an exact name: trailing spaces fail, and "grey" spellings and
// rebeccapurple are not among the 140 entries.
TEST(ColourNames, Lookup) {
  EXPECT_EQ(ColourNames().size(), 140u);
  struct Case {
    const char *name;
    std::optional<std::uint32_t> rgb;
  };
  const Case cases[] = {
      {"aliceblue", 0xF0F8FF},   {"AliceBlue", 0xF0F8FF}, {"gray", 0x808080},
      {"green", 0x008000},       {"maroon", 0x800000},    {"purple", 0x800080},
      {"lightgrey", 0xD3D3D3},   {"rebeccapurple", {}},   {"grey", {}},
      {"lightgray", {}},         {"darkslategrey", {}},   {"YELLOWGREEN", 0x9ACD32},
      {"red ", {}},              {"", {}},
  };
  for (const Case &c : cases) EXPECT_EQ(ColourByName(c.name), c.rgb) << c.name;
  // The hex form is "#" followed by six upper-case digits.
  EXPECT_EQ(ColourHexByName("Navy"), "#000080");
}

// Surrounding spaces are trimmed, and text starting with "#" needs at least six hex digits, of
// which the last six count: "#1234567" gives 23 45 67. Too few digits, no "#", bad digits or an
// unknown name give black.
TEST(ColourNames, AnnounceColour) {
  struct Case {
    const char *text;
    Rgb rgb;
  };
  const Case cases[] = {
      {" Red ", {255, 0, 0}},
      {"orange", {255, 165, 0}},
      {"#FF8000", {255, 128, 0}},
      {"#ff8000", {255, 128, 0}},
      {"#1234567", {0x23, 0x45, 0x67}},
      {"#FFFFFFFFFF", {255, 255, 255}},
      {"#12345", {0, 0, 0}},
      {"FF8000", {0, 0, 0}},
      {"#zzzzzz", {0, 0, 0}},
      {"grey", {0, 0, 0}},
      {"", {0, 0, 0}},
  };
  for (const Case &c : cases) EXPECT_EQ(AnnounceColour(c.text), c.rgb) << c.text;
}

}  // namespace
}  // namespace corvane
