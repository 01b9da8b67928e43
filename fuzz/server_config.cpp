// Any text as lvserver's configuration file: the parser never crashes,
// overflows or takes unbounded time; it fails with a line number or
// gives a configuration that passed its own cross checks.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "config.h"
#include "fuzz_check.h"
#include "wire/message_catalog.h"

namespace {

std::string Lower(std::string s) {
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return s;
}

void CheckValid(const lvs::Config& cfg) {
  FUZZ_CHECK(cfg.port >= 0 && cfg.port <= 65535);
  FUZZ_CHECK(cfg.heartbeat_s >= 1 && cfg.heartbeat_s <= 85);
  FUZZ_CHECK(cfg.key_timeout_s >= 1 && cfg.key_timeout_s <= 300);
  FUZZ_CHECK(cfg.admin_port < 0 || !cfg.admin_password.empty());
  for (std::size_t i = 0; i < cfg.citizens.size(); ++i) {
    const lvs::CitizenConfig& c = cfg.citizens[i];
    FUZZ_CHECK(c.number > 0);
    FUZZ_CHECK(c.name.size() >= 2 && c.name.size() <= 20);
    FUZZ_CHECK(!c.password.empty() || !c.citizen_password.empty());
    for (std::size_t j = i + 1; j < cfg.citizens.size(); ++j) FUZZ_CHECK(cfg.citizens[j].number != c.number);
  }
  for (std::size_t i = 0; i < cfg.worlds.size(); ++i) {
    const lvs::WorldConfig& w = cfg.worlds[i];
    FUZZ_CHECK(!w.name.empty() && w.name.size() <= 255);
    for (const auto& [index, value] : w.settings) {
      FUZZ_CHECK(index >= 0 && index < lv::wire::kWorldAttributeSlots);
      FUZZ_CHECK(value.size() <= 255);
    }
    for (std::size_t j = i + 1; j < cfg.worlds.size(); ++j) {
      FUZZ_CHECK(Lower(cfg.worlds[j].name) != Lower(w.name));
    }
  }
  for (const lvs::VisitorConfig& v : cfg.visitors) {
    FUZZ_CHECK(v.name.size() >= 2 && v.name.size() <= 20);
    FUZZ_CHECK(v.kind != lvs::VisitorKind::kTourist || v.citizen == 0);
    bool known = false;
    for (const lvs::WorldConfig& w : cfg.worlds) known = known || Lower(w.name) == Lower(v.world);
    FUZZ_CHECK(known);
    FUZZ_CHECK(v.repeat_ms >= 0);
    for (std::size_t k = 0; k < v.script.size(); ++k) {
      FUZZ_CHECK(v.script[k].at_ms >= 0);
      FUZZ_CHECK(k == 0 || v.script[k - 1].at_ms <= v.script[k].at_ms);
    }
    (void)v.DisplayName();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(bytes), size);
  lvs::Config cfg;
  std::string error;
  if (lvs::ParseConfig(text, &cfg, &error)) {
    CheckValid(cfg);
  } else {
    FUZZ_CHECK(error.rfind("line ", 0) == 0);
  }

  // The helpers on the text as a whole: a duration and a setting's name.
  std::int64_t ms = -1;
  if (lvs::ParseDuration(text, &ms)) FUZZ_CHECK(ms >= 0);
  const int index = lvs::WorldSettingIndex(text);
  FUZZ_CHECK(index >= -1 && index < lv::wire::kWorldAttributeSlots);
  // An index given in digits is that number, never one it wraps round to.
  if (index >= 0 && !text.empty() && text.find_first_not_of("0123456789") == std::string::npos) {
    const std::size_t nonZero = text.find_first_not_of('0');
    FUZZ_CHECK((nonZero == std::string::npos ? "0" : text.substr(nonZero)) == std::to_string(index));
  }
  return 0;
}
