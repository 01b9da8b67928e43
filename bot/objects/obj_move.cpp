#include "objects/obj_move.h"

#include <cinttypes>
#include <cstdio>
#include <optional>
#include <vector>

#include "config/ini_base.h"
#include "config/nocase.h"
#include "objects/property.h"

namespace corvane {

namespace {

bool Blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && Blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && Blank(s.back())) s.remove_suffix(1);
  return s;
}

// The items of a list; empty ones do not count.
std::vector<std::string_view> Items(std::string_view list) {
  std::vector<std::string_view> items;
  for (;;) {
    std::size_t semi = list.find(';');
    std::string_view item = Trim(list.substr(0, semi));
    if (!item.empty()) items.push_back(item);
    if (semi == std::string_view::npos) break;
    list.remove_prefix(semi + 1);
  }
  return items;
}

// Every "%s" of the template, in one pass: the command is never searched.
std::string WithCommand(std::string_view actionTemplate, std::string_view command) {
  std::string out;
  std::size_t pos = 0;
  for (std::size_t at; (at = actionTemplate.find("%s", pos)) != std::string_view::npos; pos = at + 2) {
    out.append(actionTemplate, pos, at - pos);
    out.append(command);
  }
  out.append(actionTemplate.substr(pos));
  return out;
}

// "%a" and "%r" of an "@" item, in one pass: an inserted name is never
// searched again.
std::string WithNames(std::string_view text, const CObjMoveEntry& e) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 1 < text.size() && (text[i + 1] == 'a' || text[i + 1] == 'r')) {
      out += text[i + 1] == 'a' ? e.avatarName : e.paramName;
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

struct Leg {
  CMovePosition target;
  std::int32_t travel = 1;
  std::int32_t rest = 1;
};

std::int32_t NonNegative(std::string_view text) {
  std::int32_t v = ini::ParseLeadingInt(text);
  return v < 0 ? 0 : v;
}

// The item at `index`, with the object's position as what it leaves open.
std::optional<Leg> ParseItem(const CObjMoveEntry& e, std::int32_t index, const CLVObject& o,
                             CObjMoveEnvironment& environment) {
  std::vector<std::string_view> items = Items(e.positions);
  if (index < 0 || static_cast<std::size_t>(index) >= items.size()) return std::nullopt;
  std::string_view item = items[static_cast<std::size_t>(index)];
  Leg leg;
  leg.target = {o.x, o.z, o.y, o.yaw};
  std::size_t comma = item.find(',');
  std::string_view location = Trim(item.substr(0, comma));
  if (comma != std::string_view::npos) {
    std::string_view times = item.substr(comma + 1);
    std::size_t second = times.find(',');
    leg.travel = NonNegative(times.substr(0, second));
    if (second != std::string_view::npos) leg.rest = NonNegative(times.substr(second + 1));
  }
  if (!location.empty() && location.front() == '@') {
    environment.ResolvePosition(WithNames(location, e), leg.target);
  } else {
    environment.ResolvePosition(location, leg.target);
  }
  return leg;
}

class CStepper {
 public:
  CStepper(CObjMoveEntry& entry, CLVObject object, CLVProperty& cache, CObjMoveEnvironment& env)
      : e_(entry), current_(std::move(object)), cache_(cache), env_(env) {}

  void Advance();
  int failure = 0;

 private:
  // Sends `values` as the new version of the object; from then on the step
  // refers to that version (its new number and place).
  bool Send(CLVObject values);
  void Finish() { e_.finished = 1; }
  void Log(const char* reason) {
    env_.LogError("Unable to move object '" + e_.name + "' (reason: " + reason + ")");
  }

  CObjMoveEntry& e_;
  CLVObject current_;  // the object as the world has it after what this step sent
  CLVProperty& cache_;
  CObjMoveEnvironment& env_;
};

bool CStepper::Send(CLVObject values) {
  std::int32_t number = 0;
  int rc = cache_.ChangeObject(current_, values, &number);
  if (rc != 0) {
    failure = rc;
    Finish();
    return false;
  }
  values.number = number;
  current_ = std::move(values);
  return true;
}

void CStepper::Advance() {
  std::optional<Leg> leg = ParseItem(e_, e_.index, current_, env_);
  if (!leg) {
    // The end of the list: another round, or the end of the movement.
    e_.index = 0;
    if (e_.loops == 1) {
      if (e_.pendingSet) {
        e_.pendingSet = 0;
        Send(e_.working);
      }
      Finish();
      return;
    }
    e_.loops = e_.loops > 1 ? e_.loops - 1 : 0;
    leg = ParseItem(e_, 0, current_, env_);
    if (!leg) {
      Log("position list is invalid or empty");
      Finish();
      return;
    }
  }
  if (e_.phase == 1) {
    // The leg has ended: the object's final place, standing still.
    CLVObject end = current_;
    end.action = WithCommand(e_.actionTemplate, "move 0 0 0");
    end.x = e_.targetX;
    end.y = e_.targetY;
    end.z = e_.targetZ;
    end.yaw = e_.targetYaw;
    ++e_.index;
    e_.phase = 0;
    e_.countdown = leg->rest - 1;
    if (leg->rest >= 1) {
      Send(std::move(end));
    } else {
      e_.pendingSet = 1;
      e_.working = std::move(end);
    }
    return;
  }
  // A new leg, from where the object stands (or stood at the last leg's end).
  const CLVObject& from = e_.pendingSet ? e_.working : current_;
  CLVObject next = from;
  next.action = WithCommand(e_.actionTemplate, MotionCommand(from, leg->target, leg->travel, leg->rest));
  e_.pendingSet = 0;
  if (!Send(std::move(next))) return;
  e_.targetX = leg->target.x;
  e_.targetZ = leg->target.z;
  e_.targetY = leg->target.y;
  e_.targetYaw = leg->target.yaw;
  e_.phase = 1;
  e_.countdown = leg->travel - 1;
}

}  // namespace

std::string MotionCommand(const CLVObject& from, const CMovePosition& to, std::int32_t travel,
                          std::int32_t rest) {
  const double dx = (static_cast<double>(to.x) - from.x) / 100;
  const double dy = (static_cast<double>(to.y) - from.y) / 100;
  const double dz = (static_cast<double>(to.z) - from.z) / 100;
  // The short way round: -1800 < turn <= 1800 tenths of a degree.
  std::int64_t turn = (static_cast<std::int64_t>(to.yaw) - from.yaw) % 3600;
  if (turn > 1800) turn -= 3600;
  if (turn <= -1800) turn += 3600;
  const std::int64_t wait = 2 * static_cast<std::int64_t>(rest) + 5;
  char text[192];
  int n = std::snprintf(text, sizeof text, "move %.3f %.3f %.3f time=%d wait=%" PRId64, dx, dy, dz,
                        travel, wait);
  if (turn != 0 && n > 0 && static_cast<std::size_t>(n) < sizeof text) {
    // A turn needs some time: a leg of no time turns at the speed of one second.
    const std::int32_t seconds = travel > 0 ? travel : 1;
    std::snprintf(text + n, sizeof text - static_cast<std::size_t>(n), ", rotate %.2f time=%d",
                  static_cast<double>(turn) / 10 / (6.0 * seconds), seconds);
  }
  return text;
}

CObjMoveEntry& CObjMoveList::Start(std::string name, std::string_view actionTemplate,
                                   std::string positions, std::string_view loopsText,
                                   std::string avatarName, std::string paramName) {
  Stop(name);
  auto e = std::make_unique<CObjMoveEntry>();
  std::string_view t = Trim(actionTemplate);
  e->actionTemplate = t.empty() ? "create name " + name + ", %s" : std::string(t);
  std::string_view loops = Trim(loopsText);
  e->loops = loops.empty() ? 1 : ini::ParseLeadingInt(loops);
  e->name = std::move(name);
  e->positions = std::move(positions);
  e->avatarName = std::move(avatarName);
  e->paramName = std::move(paramName);
  return *entries_.Append(std::move(e));
}

int CObjMoveList::Stop(std::string_view name) {
  int stopped = 0;
  for (CObjMoveEntry* e = entries_.Head(); e;) {
    if (ini::EqualsNoCase(e->name, name)) {
      e = entries_.Remove(e);
      ++stopped;
    } else {
      e = e->next;
    }
  }
  return stopped;
}

void CObjMoveList::StepAll(CLVProperty& cache, CObjMoveEnvironment& environment) {
  int failure = 0;
  for (CObjMoveEntry& e : entries_) {
    if (e.notFound || e.finished) continue;
    if (e.countdown > 0) {
      --e.countdown;
      continue;
    }
    const std::string pattern = ini::LowerAscii(e.name);
    CLVObject* found = cache.FindFirst([&](const CLVObject& o) {
      std::optional<std::string> n = CLVProperty::ObjectName(o);
      return n && environment.NameMatches(pattern, ini::LowerAscii(*n));
    });
    if (!found) {
      environment.LogError("Unable to move object '" + e.name + "' (reason: object not found)");
      e.notFound = e.finished = 1;
      continue;
    }
    CStepper stepper(e, *found, cache, environment);
    // Legs of no time end within the step; one round of the list at most.
    int budget = 2 * static_cast<int>(Items(e.positions).size()) + 4;
    do {
      stepper.Advance();
    } while (!e.finished && e.countdown < 0 && --budget > 0);
    if (e.countdown < 0) e.countdown = 0;
    if (stepper.failure != 0) failure = stepper.failure;
  }
  for (CObjMoveEntry* e = entries_.Head(); e;) e = e->finished ? entries_.Remove(e) : e->next;
  if (failure != 0) environment.ChangeFailed(failure);
}

}  // namespace corvane
