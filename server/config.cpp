/*
 * Turns the text of an INI-like configuration into a Config. The text has [server], [citizen N],
 * [world name] and [visitor name] sections, key = value lines, and, inside a visitor section,
 * script lines of the form "at <time> <action> <args>". ParseConfig reads the text line by line
 * into a local Config and moves it into out only after every line and every cross check has
 * passed. The first failure writes "line N: what" to error and returns false. Crowd visitors with
 * a count above one become numbered single visitors whose script times are spread out. LoadConfig
 * reads a file of at most 1 MiB and hands its text to ParseConfig.
 */
#include "config.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "wire/message_catalog.h"

namespace lvs {
namespace {

// Strips whitespace at both ends; an all-space string gives an empty result, because b reaches e.
std::string Trim(const std::string &s) {
  size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return s.substr(b, e - b);
}

std::string Lower(std::string s) {
  for (char &c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Case-insensitive; an unknown word returns false and leaves *out untouched.
bool ParseBool(const std::string &v, bool *out) {
  const std::string l = Lower(v);
  if (l == "yes" || l == "y" || l == "true" || l == "1" || l == "on") return *out = true, true;
  if (l == "no" || l == "n" || l == "false" || l == "0" || l == "off") return *out = false, true;
  return false;
}

// Base 10, and the whole string must be consumed, so "12x" or "-" fails. strtoll saturates on
// overflow, and the inclusive range check then rejects that value, since every caller's hi is far
// below it.
bool ParseInt(const std::string &v, int64_t lo, int64_t hi, int64_t *out) {
  if (v.empty()) return false;
  char *end = nullptr;
  const long long n = std::strtoll(v.c_str(), &end, 10);
  if (*end != '\0' || n < lo || n > hi) return false;
  *out = n;
  return true;
}

// The range is checked before narrowing, so the cast is exact whenever lo..hi fits T.
template <typename T>
bool ParseIntTo(const std::string &v, int64_t lo, int64_t hi, T *out) {
  int64_t n = 0;
  if (!ParseInt(v, lo, hi, &n)) return false;
  *out = static_cast<T>(n);
  return true;
}

}  // namespace

// Tourist Ann shows as "Ann" in quotes, bot Ann as [Ann], anyone else as plain Ann.
std::string VisitorConfig::DisplayName() const {
  switch (kind) {
    case VisitorKind::kTourist: return "\"" + name + "\"";
    case VisitorKind::kBot: return "[" + name + "]";
    default: return name;
  }
}

// A bare number is seconds; the suffixes are ms, s and m, e.g. "250ms" gives 250, "2" gives 2000
// and "1.5m" gives 90000. The result is truncated, so "0.0004s" gives 0. The 1e9 bound before
// scaling keeps even minutes within int64.
bool ParseDuration(const std::string &text, int64_t *ms) {
  std::string t = Lower(Trim(text));
  int64_t scale = 1000;
  if (t.size() > 2 && t.compare(t.size() - 2, 2, "ms") == 0) {
    scale = 1, t.resize(t.size() - 2);
  } else if (!t.empty() && t.back() == 's') {
    t.pop_back();
  } else if (!t.empty() && t.back() == 'm') {
    scale = 60000, t.pop_back();
  }
  if (t.empty()) return false;
  char *end = nullptr;
  const double v = std::strtod(t.c_str(), &end);
  // Written so that "nan" fails too: it compares false with everything.
  if (*end != '\0' || !(v >= 0 && v <= 1e9)) return false;
  *ms = static_cast<int64_t>(v * static_cast<double>(scale));
  return true;
}

// A key is a numeric slot or an attribute name, case-insensitive, with or without the lv_world_
// prefix; -1 means unknown.
int WorldSettingIndex(const std::string &key) {
  std::string k = Lower(Trim(key));
  if (!k.empty() && std::all_of(k.begin(), k.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })) {
    // Digit by digit: a long number must neither overflow nor wrap round
    // into a valid index.
    int n = 0;
    // The function returns -1 as soon as the running value reaches the slot count, so
    // "99999999999" cannot overflow, while "007" still gives 7.
    for (char c : k) {
      n = n * 10 + (c - '0');
      if (n >= lv::wire::kWorldAttributeSlots) return -1;
    }
    return n;
  }
  // The prefix is stripped from both the key and each catalogue name, so either spelling matches.
  if (k.rfind("lv_world_", 0) == 0) k = k.substr(9);
  for (const auto &a : lv::wire::WorldAttributes()) {
    std::string name = Lower(a.name);
    if (name.rfind("lv_world_", 0) == 0) name = name.substr(9);
    while (!name.empty() && name.back() == ',') name.pop_back();  // a stray comma in one catalogue name
    if (name == k) return a.index;
  }
  return -1;
}

bool ParseConfig(const std::string &text, Config *out, std::string *error) {
  Config cfg;
  enum class Sec { kNone, kServer, kCitizen, kWorld, kVisitor } sec = Sec::kNone;
  std::istringstream in(text);
  std::string raw;
  int line_no = 0;
  int admin_port_line = 0;
  // Reports the line_no current at the call; the cross checks set line_no before failing.
  auto fail = [&](const std::string &what) {
    *error = "line " + std::to_string(line_no) + ": " + what;
    return false;
  };
  while (std::getline(in, raw)) {
    ++line_no;
    if (raw.size() > 4096) return fail("line too long");
    const std::string line = Trim(raw);
    // Only whole lines starting with # or ; are comments, so a # inside a value is kept.
    if (line.empty() || line[0] == '#' || line[0] == ';') continue;
    if (line[0] == '[') {
      if (line.back() != ']') return fail("section header without ]");
      const std::string inner = Trim(line.substr(1, line.size() - 2));
      // The argument is everything after the first space, so "[world My World]" names "My World".
      const size_t sp = inner.find(' ');
      const std::string kind = Lower(sp == std::string::npos ? inner : inner.substr(0, sp));
      const std::string arg = sp == std::string::npos ? "" : Trim(inner.substr(sp + 1));
      if (kind == "server") {
        sec = Sec::kServer;
      } else if (kind == "citizen") {
        CitizenConfig c;
        // Citizen numbers run from 1 to 2147483647 and must be unique.
        if (!ParseIntTo(arg, 1, 2147483647, &c.number)) return fail("citizen section needs a number");
        for (const auto &o : cfg.citizens)
          if (o.number == c.number) return fail("citizen " + arg + " given twice");
        cfg.citizens.push_back(c);
        sec = Sec::kCitizen;
      } else if (kind == "world") {
        // World names are only checked for duplicates after the last line, and that check ignores
        // case.
        if (arg.empty() || arg.size() > 255) return fail("world section needs a name");
        WorldConfig w;
        w.name = arg;
        cfg.worlds.push_back(w);
        sec = Sec::kWorld;
      } else if (kind == "visitor") {
        if (arg.size() < 2 || arg.size() > 20) return fail("visitor name must have 2 to 20 characters");
        VisitorConfig v;
        v.name = arg;
        cfg.visitors.push_back(v);
        sec = Sec::kVisitor;
      } else {
        return fail("unknown section " + kind);
      }
      continue;
    }
    // Script lines of a visitor: "at 2s say Hi there".
    if (sec == Sec::kVisitor && Lower(line.substr(0, 3)) == "at ") {
      // Tested before key = value parsing, so a script line needs no '='. For example, "at 2s say
      // Hi there" gives at_ms 2000, action say and args "Hi there".
      std::istringstream ls(line.substr(3));
      std::string when, action;
      ls >> when >> action;
      ScriptStep step;
      if (!ParseDuration(when, &step.at_ms)) return fail("bad time " + when);
      step.action = Lower(action);
      std::getline(ls, step.args);
      step.args = Trim(step.args);
      static const char *kActions[] = {"arrive", "leave", "move", "say", "whisper", "state"};
      if (std::find(std::begin(kActions), std::end(kActions), step.action) == std::end(kActions))
        return fail("unknown script action " + action);
      if ((step.action == "say" || step.action == "whisper") && step.args.empty()) return fail(action + " needs a text");
      // Steps are kept in file order here and sorted by time in the cross checks.
      cfg.visitors.back().script.push_back(step);
      continue;
    }
    // The key ends at the first '=', so a value may itself contain '='.
    const size_t eq = line.find('=');
    if (eq == std::string::npos) return fail("expected key = value");
    const std::string key = Lower(Trim(line.substr(0, eq)));
    const std::string val = Trim(line.substr(eq + 1));
    switch (sec) {
      case Sec::kNone:
        // A key = value line before any section header is an error.
        return fail("key outside a section");
      case Sec::kServer:
        if (key == "bind") cfg.bind = val;
        else if (key == "port") { if (!ParseIntTo(val, 0, 65535, &cfg.port)) return fail("bad port"); }
        else if (key == "data") cfg.data_dir = val;
        else if (key == "log") cfg.log_path = val;
        else if (key == "universe") cfg.universe_name = val;
        else if (key == "welcome") cfg.welcome = val;
        else if (key == "greeting") { if (!ParseBool(val, &cfg.greeting)) return fail("bad greeting"); }
        else if (key == "heartbeat") { if (!ParseIntTo(val, 1, 85, &cfg.heartbeat_s)) return fail("heartbeat must be 1 to 85 seconds"); }
        else if (key == "idle_timeout") { if (!ParseIntTo(val, 5, 86400, &cfg.idle_timeout_s)) return fail("bad idle_timeout"); }
        else if (key == "key_timeout") { if (!ParseIntTo(val, 1, 300, &cfg.key_timeout_s)) return fail("key_timeout must be 1 to 300 seconds"); }
        else if (key == "packet_seconds") { if (!ParseIntTo(val, 1, 300, &cfg.packet_seconds)) return fail("packet_seconds must be 1 to 300 seconds"); }
        else if (key == "login_seconds") { if (!ParseIntTo(val, 1, 300, &cfg.login_seconds)) return fail("login_seconds must be 1 to 300 seconds"); }
        else if (key == "max_connections") { if (!ParseIntTo(val, 1, 100000, &cfg.max_connections)) return fail("bad max_connections"); }
        else if (key == "max_startups") { if (!ParseIntTo(val, 1, 100000, &cfg.max_startups)) return fail("bad max_startups"); }
        else if (key == "startups_drop_from") { if (!ParseIntTo(val, 0, 100000, &cfg.startups_drop_from)) return fail("bad startups_drop_from"); }
        else if (key == "login_retry_delay") {
          // The login retry delay must lie between 1 ms and kLoginRetryLimitMs.
          if (!ParseDuration(val, &cfg.login_retry_ms) || cfg.login_retry_ms < 1 || cfg.login_retry_ms > kLoginRetryLimitMs)
            return fail("login_retry_delay must be 1ms to 60s");
        }
        else if (key == "admin_port") {
          if (!ParseIntTo(val, 0, 65535, &cfg.admin_port)) return fail("bad admin_port");
          // This line is remembered so that the password cross check can point at it.
          admin_port_line = line_no;
        } else if (key == "admin_password") {
          if (val.size() > 255) return fail("admin_password too long");
          cfg.admin_password = val;
        } else if (key == "admin_bind") {
          cfg.admin_bind = val;
        } else if (key == "admin_retry_delay") {
          if (!ParseDuration(val, &cfg.admin_retry_ms) || cfg.admin_retry_ms < 1 || cfg.admin_retry_ms > kAdminRetryLimitMs)
            return fail("admin_retry_delay must be 1ms to 60s");
        }
        else return fail("unknown server key " + key);
        break;
      case Sec::kCitizen: {
        CitizenConfig &c = cfg.citizens.back();
        if (key == "name") c.name = val;
        else if (key == "password") c.password = val;
        else if (key == "citizen_password") c.citizen_password = val;
        else if (key == "email") c.email = val;
        else if (key == "enabled") { if (!ParseBool(val, &c.enabled)) return fail("bad enabled"); }
        else if (key == "admin") { if (!ParseBool(val, &c.admin)) return fail("bad admin"); }
        else if (key == "bot_limit") { if (!ParseIntTo(val, 0, 1000000, &c.bot_limit)) return fail("bad bot_limit"); }
        else return fail("unknown citizen key " + key);
        break;
      }
      case Sec::kWorld: {
        WorldConfig &w = cfg.worlds.back();
        if (key == "port") { if (!ParseIntTo(val, 0, 65535, &w.port)) return fail("bad port"); }
        else if (key == "caretakers") w.caretakers = val;
        else if (key == "capacity") { if (!ParseIntTo(val, 0, 1000000, &w.capacity)) return fail("bad capacity"); }
        else if (key == "sight") { if (!ParseIntTo(val, 0, 2000000000, &w.sight)) return fail("bad sight"); }
        else if (key == "query_budget") { if (!ParseIntTo(val, 1, 1000000, &w.query_budget)) return fail("query_budget must be 1 to 1000000"); }
        else {
          // Any other world key is a setting by name or index; a later line for the same setting
          // overwrites an earlier one.
          const int index = WorldSettingIndex(key);
          if (index < 0) return fail("unknown world setting " + key);
          if (val.size() > 255) return fail("setting value too long");
          w.settings[index] = val;
        }
        break;
      }
      case Sec::kVisitor: {
        VisitorConfig &v = cfg.visitors.back();
        if (key == "world") v.world = val;
        else if (key == "kind") {
          const std::string k = Lower(val);
          if (k == "human" || k == "citizen") v.kind = VisitorKind::kHuman;
          else if (k == "tourist") v.kind = VisitorKind::kTourist;
          else if (k == "bot") v.kind = VisitorKind::kBot;
          else return fail("kind must be human, tourist or bot");
        } else if (key == "citizen") { if (!ParseIntTo(val, 0, 2147483647, &v.citizen)) return fail("bad citizen"); }
        else if (key == "position") {
          std::istringstream ps(val);
          // Three numbers are required; a missing or bad yaw is ignored.
          if (!(ps >> v.x >> v.y >> v.z)) return fail("position is x y z [yaw]");
          ps >> v.yaw;
        } else if (key == "repeat") { if (!ParseDuration(val, &v.repeat_ms)) return fail("bad repeat"); }
        else if (key == "count") { if (!ParseIntTo(val, 1, 100000, &v.count)) return fail("count must be 1 to 100000"); }
        else if (key == "spread") { if (!ParseDuration(val, &v.spread_ms)) return fail("bad spread"); }
        else return fail("unknown visitor key " + key);
        break;
      }
    }
  }
  // Cross checks.
  if (cfg.admin_port >= 0 && cfg.admin_password.empty()) {
    // No built-in password: an open administration port would take anyone.
    line_no = admin_port_line;
    // An admin_port of 0 or above needs a non-empty admin_password; the failure is reported at the
    // line that set admin_port.
    return fail("admin_port needs a non-empty admin_password");
  }
  line_no = 0;
  // The parser only accepts 0 to 100000, so a negative value here was never set; it becomes half
  // of max_startups, e.g. 100 gives 50.
  if (cfg.startups_drop_from < 0) cfg.startups_drop_from = cfg.max_startups / 2;
  if (cfg.startups_drop_from > cfg.max_startups) return fail("startups_drop_from exceeds max_startups");
  for (const auto &c : cfg.citizens) {
    // Names are checked only now, so a citizen section without a name key fails here.
    if (c.name.size() < 2 || c.name.size() > 20) return fail("citizen " + std::to_string(c.number) + " needs a name of 2 to 20 characters");
    if (c.password.empty() && c.citizen_password.empty()) return fail("citizen " + c.name + " has no password");
  }
  // Compares every pair of worlds; case is ignored.
  for (size_t i = 0; i < cfg.worlds.size(); ++i)
    for (size_t j = i + 1; j < cfg.worlds.size(); ++j)
      if (Lower(cfg.worlds[i].name) == Lower(cfg.worlds[j].name)) return fail("world " + cfg.worlds[i].name + " given twice");
  for (auto &v : cfg.visitors) {
    bool found = false;
    // A visitor's world must match a configured world, ignoring case.
    for (const auto &w : cfg.worlds) found = found || Lower(w.name) == Lower(v.world);
    if (!found) return fail("visitor " + v.name + " names an unknown world");
    // A tourist never keeps a citizen number.
    if (v.kind == VisitorKind::kTourist) v.citizen = 0;
    // The sort is stable, so steps with equal times run in file order.
    std::stable_sort(v.script.begin(), v.script.end(), [](const ScriptStep &a, const ScriptStep &b) { return a.at_ms < b.at_ms; });
  }
  // Crowds become their visitors.
  std::vector<VisitorConfig> visitors;
  for (auto &v : cfg.visitors) {
    if (v.count == 1) {
      visitors.push_back(std::move(v));
      continue;
    }
    // The name plus the digits of count must fit 20 characters, so the largest suffix fits, e.g.
    // "guest" with count 100 needs 5 + 3.
    if (v.name.size() + std::to_string(v.count).size() > 20) return fail("visitor " + v.name + ": name and count exceed 20 characters");
    for (int32_t i = 0; i < v.count; ++i) {
      VisitorConfig one = v;
      // Members are numbered from 1, e.g. guest1 to guest100.
      one.name = v.name + std::to_string(i + 1);
      one.count = 1;
      // Member i is shifted by spread_ms * i / count in integer arithmetic, e.g. count 4 and
      // spread 2000 give 0, 500, 1000 and 1500 ms.
      for (ScriptStep &step : one.script) step.at_ms += v.spread_ms * i / v.count;
      visitors.push_back(std::move(one));
    }
  }
  cfg.visitors = std::move(visitors);
  *out = std::move(cfg);
  return true;
}

bool LoadConfig(const std::string &path, Config *out, std::string *error) {
  std::ifstream f(path);
  if (!f) {
    *error = "cannot open " + path;
    return false;
  }
  std::stringstream ss;
  ss << f.rdbuf();
  // The size limit is checked after the whole file has been read.
  if (ss.str().size() > (1u << 20)) {
    *error = path + " is larger than 1 MiB";
    return false;
  }
  return ParseConfig(ss.str(), out, error);
}

}  // namespace lvs
