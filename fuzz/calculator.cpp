// Any text as the expression of a "remember" value, with any list of
// allowed environment variables and any text in them: the calculator never
// crashes, overflows or recurses without bound, and its result is one of
// the documented forms.
//
// Input: the expression, optionally followed by a line break, the "calcenv"
// setting, another line break and the text every allowed variable holds
// (without it the variables are not set).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "config/calculator.h"
#include "fuzz_check.h"

namespace {

std::string_view NextLine(std::string_view& rest, bool& found) {
  const std::size_t end = rest.find('\n');
  found = end != std::string_view::npos;
  std::string_view line = rest.substr(0, end);
  rest.remove_prefix(found ? end + 1 : rest.size());
  return line;
}

std::string Upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

bool SameValue(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  std::string_view rest(reinterpret_cast<const char*>(bytes), size);
  bool more = false;
  const std::string_view expression = NextLine(rest, more);
  const std::string_view setting = more ? NextLine(rest, more) : std::string_view();
  const std::optional<std::string> value = more ? std::optional<std::string>(rest) : std::nullopt;

  const std::vector<std::string> allowed = corvane::ParseCalcEnvList(setting);
  for (const std::string& name : allowed) {
    FUZZ_CHECK(!name.empty());
    FUZZ_CHECK(name.find(',') == std::string::npos);
  }
  const corvane::CalcEnvReader reader = [&value](const std::string&) { return value; };

  const corvane::CalcResult result = corvane::Calculate(expression, allowed, reader);
  FUZZ_CHECK(result.error >= corvane::kCalcOk && result.error <= corvane::kCalcEmptyExpression);
  if (result.error != corvane::kCalcOk) {
    FUZZ_CHECK(result.text == "0");
    FUZZ_CHECK(result.value == 0);
  } else {
    FUZZ_CHECK(result.text == corvane::CalcWholeNumberText(result.value));
    const double whole = std::trunc(result.value);
    if (whole >= -2147483648.0 && whole <= 2147483647.0) {
      FUZZ_CHECK(result.text == std::to_string(static_cast<long long>(whole)));
    } else {
      FUZZ_CHECK(result.text == "-2147483648");
    }
  }

  // Letters are lower-cased before anything else, so case never matters.
  const corvane::CalcResult upper = corvane::Calculate(Upper(expression), allowed, reader);
  FUZZ_CHECK(upper.error == result.error);
  FUZZ_CHECK(upper.text == result.text);
  FUZZ_CHECK(SameValue(upper.value, result.value));

  // Any double at all, as a whole number.
  if (size >= sizeof(double)) {
    double any;
    std::memcpy(&any, bytes, sizeof any);
    const std::string text = corvane::CalcWholeNumberText(any);
    FUZZ_CHECK(!text.empty() && text.size() <= 11);
  }
  return 0;
}
