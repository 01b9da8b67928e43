#include "engine/placeholders.h"

#include <ctime>
#include <string>

#include "config/custom_data.h"
#include "engine/user_list.h"

namespace corvane {

namespace {

bool IsDelimiter(char c) {
  switch (c) {
    case ' ': case ',': case ';': case ':': case '+': case '-': case '!': case '"':
    case '\xA7': case '$': case '%': case '&': case '/': case '(': case ')': case '=':
    case '?': case '\\': case '#': case '~': case '\'':
      return true;
    default:
      return false;
  }
}

// Whether the byte at `i` continues a UTF-8 character that began before it
// (so an A7 there is part of, say, "ç" = C3 A7, not a section sign).
bool ContinuesUtf8Character(std::string_view text, std::size_t i) {
  for (std::size_t back = 1; back <= 3 && back <= i; ++back) {
    unsigned char c = static_cast<unsigned char>(text[i - back]);
    if ((c & 0xC0) == 0x80) continue;  // another continuation byte
    std::size_t length = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 0;
    return c < 0xF5 && length > back;
  }
  return false;
}

// The section sign ends a name both as the single byte of the old code
// pages and as its two UTF-8 bytes C2 A7; otherwise the lead byte would be
// read into the name and the sign torn apart. An A7 that ends another
// UTF-8 character belongs to the name.
bool IsDelimiterAt(std::string_view text, std::size_t i) {
  if (text[i] == '\xC2' && i + 1 < text.size() && text[i + 1] == '\xA7') return true;
  if (text[i] == '\xA7') return !ContinuesUtf8Character(text, i);
  return IsDelimiter(text[i]);
}

// The end of the name that starts at `start`: the first delimiter or the
// end of the text.
std::size_t NameEnd(std::string_view text, std::size_t start) {
  std::size_t end = start;
  while (end < text.size() && !IsDelimiterAt(text, end)) ++end;
  return end;
}

std::tm VrtTm(std::int64_t seconds) {
  std::time_t t = static_cast<std::time_t>(seconds);
  std::tm tm{};
  gmtime_r(&t, &tm);
  return tm;
}

std::string TwoDigits(int v) {
  std::string s = std::to_string(v);
  return v < 10 ? "0" + s : s;
}

std::string PresentNames(const CUserList* roster, bool bots) {
  std::string out;
  if (!roster) return out;
  for (const CUserEntry& u : *roster) {
    if (!u.present) continue;
    bool isBot = !u.name.empty() && u.name.front() == '[';
    if (isBot != bots) continue;
    if (!out.empty()) out += ", ";
    out += u.name;
  }
  return out;
}

// The replacement of a one-character placeholder; false when the character
// is none of the built-ins.
bool BuiltIn(char c, const CExpandContext& ctx, std::string& out) {
  switch (c) {
    case 'a': out.append(ctx.avatar); return true;
    case 'b': out.append(ctx.bot); return true;
    case 'w': out.append(ctx.world); return true;
    case 'r': out.append(ctx.param); return true;
    case 'p': out += PresentNames(ctx.roster, false); return true;
    case 'P': out += PresentNames(ctx.roster, true); return true;
    case 't': out += VrtText12(ctx.vrtSeconds); return true;
    case 'T': out += VrtText24(ctx.vrtSeconds); return true;
    case 'M': out.append(ctx.midi); return true;
    case 'm': {
      std::size_t slash = ctx.midi.rfind('/');
      if (slash == std::string_view::npos || slash + 1 == ctx.midi.size()) {
        out.append(ctx.midi);
      } else {
        out.append(ctx.midi.substr(slash + 1));
      }
      return true;
    }
    case 'v': out += std::to_string(kProgramBuild); return true;
    default: return false;
  }
}

void LookUpData(std::string_view dataName, const CExpandContext& ctx, std::string_view fallback,
                bool lookUp, std::string& out) {
  if (!lookUp) {
    out.append(dataName);
    return;
  }
  const std::string* value = ctx.data ? ctx.data->Get(dataName) : nullptr;
  if (value) {
    out += *value;
  } else {
    out.append(fallback);
  }
}

}  // namespace

std::string VrtText12(std::int64_t vrtSeconds) {
  std::tm tm = VrtTm(vrtSeconds);
  int hour = tm.tm_hour % 12;
  if (hour == 0) hour = 12;
  return std::to_string(hour) + ":" + TwoDigits(tm.tm_min) + (tm.tm_hour < 12 ? " AM" : " PM");
}

std::string VrtText24(std::int64_t vrtSeconds) {
  std::tm tm = VrtTm(vrtSeconds);
  return std::to_string(tm.tm_hour) + ":" + TwoDigits(tm.tm_min);
}

std::string Expand(std::string_view text, const CExpandContext& ctx, std::string_view fallback,
                   bool lookUp, const std::vector<std::string>* values) {
  std::string out;
  out.reserve(text.size() + 16);
  std::size_t nextValue = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    char c = text[i];
    if (c != '%' || i + 1 == text.size()) {
      out += c;
      ++i;
      continue;
    }
    if (values) {
      // The template's own conversions, as printf would read them.
      char k = text[i + 1];
      if (k == '%') {
        out += '%';
        i += 2;
        continue;
      }
      if ((k == 's' || k == 'd') && nextValue < values->size()) {
        out += (*values)[nextValue++];
        i += 2;
        continue;
      }
    }
    std::size_t start = i + 1;
    std::size_t end = NameEnd(text, start);
    std::string_view name = text.substr(start, end - start);
    if (name.empty()) {
      out += '%';
      ++i;
      continue;
    }
    if (name.size() == 1) {
      if (!BuiltIn(name[0], ctx, out)) {
        out += '%';
        out += name[0];
      }
      i = end;
      continue;
    }
    std::size_t dot = name.find('.');
    if (dot != std::string_view::npos && dot > 0) {
      std::string prefix = Expand(std::string("%").append(name.substr(0, dot)), ctx, {}, true);
      std::string_view rest = name.substr(dot);
      if (rest.size() < 2) {
        out += prefix;
      } else {
        LookUpData(prefix.append(rest), ctx, fallback, lookUp, out);
      }
    } else if (name.front() == '.') {
      out.append(name);
    } else {
      LookUpData(name, ctx, fallback, lookUp, out);
    }
    i = end;
  }
  return out;
}

std::string_view PlaceholderAt(std::string_view text, std::size_t pos) {
  // A "%" at the end or before a delimiter is an ordinary character.
  if (pos + 1 >= text.size() || text[pos] != '%') return {};
  std::size_t end = NameEnd(text, pos + 1);
  if (end == pos + 1) return {};
  return text.substr(pos, end - pos);
}

std::string Escape(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 8);
  for (std::size_t i = 0; i < text.size(); ++i) {
    out += text[i];
    if (text[i] == '%' && i + 1 < text.size()) {
      switch (text[i + 1]) {
        case 'P': case 'T': case 'a': case 'b': case 'p': case 'r': case 't': case 'v': case 'w':
          out += '%';
          break;
        default:
          break;
      }
    }
  }
  return out;
}

}  // namespace corvane
