/*
 * Runs scripted visitors in worlds. Each configured visitor becomes a runner that holds its script
 * position, cycle start and world session. Start resets every runner, NextDue reports the earliest
 * time anything is due, and Run executes the due steps through Step, restarting a script every
 * repeat_ms when that is set. Step makes the visitor leave, arrive, move, change state, speak or
 * whisper, and brings it back into its world first when it is missing for any action other than
 * leave.
 */
#include "visitors.h"

#include <climits>
#include <sstream>

#include "server.h"
#include "world.h"

namespace lvs {

// Visitors whose world cannot be found, or whose script is empty, are dropped here and never run.
Visitors::Visitors(Server &server, std::vector<VisitorConfig> visitors) : server_(server) {
  for (auto &v : visitors) {
    Runner r;
    r.cfg = std::move(v);
    r.world = server_.FindWorld(r.cfg.world);
    if (r.world && !r.cfg.script.empty()) runners_.push_back(std::move(r));
  }
}

void Visitors::Start(int64_t now_ms) {
  for (Runner &r : runners_) r.cycle_start = now_ms, r.next = 0;
}

// Returns INT64_MAX when nothing is due, which happens when every script has finished and none
// repeats.
int64_t Visitors::NextDue() const {
  int64_t due = INT64_MAX;
  for (const Runner &r : runners_) {
    if (r.next < r.cfg.script.size()) due = std::min(due, r.cycle_start + r.cfg.script[r.next].at_ms);
    else if (r.cfg.repeat_ms > 0) due = std::min(due, r.cycle_start + r.cfg.repeat_ms);
  }
  return due;
}

void Visitors::Run(int64_t now_ms) {
  for (Runner &r : runners_) {
    // The guard caps each runner at 1000 steps or restarts per call, so a short repeat_ms far
    // behind the clock cannot hold up the loop. Whatever is left over runs on the next call.
    for (int guard = 0; guard < 1000; ++guard) {
      if (r.next >= r.cfg.script.size()) {
        if (r.cfg.repeat_ms <= 0 || now_ms < r.cycle_start + r.cfg.repeat_ms) break;
        // Cycles advance by whole repeats from the previous start, so step times stay on the same
        // grid. With repeat_ms 10000 and cycle_start 0, a call at 25000 restarts the script from
        // 10000 and then from 20000.
        r.cycle_start += r.cfg.repeat_ms;
        r.next = 0;
        continue;
      }
      const ScriptStep &s = r.cfg.script[r.next];
      // Steps run in list order, and a step that is not yet due also holds back every step after
      // it.
      if (now_ms < r.cycle_start + s.at_ms) break;
      // next advances before Step runs, so a step that fails is not retried.
      ++r.next;
      Step(r, s);
    }
  }
}

bool Visitors::EnsurePresent(Runner &r) {
  // A runner counts as present while the world still finds its session. Otherwise it arrives again
  // at the configured place.
  if (r.session && r.world->FindBySession(r.session)) return true;
  const VisitorConfig &v = r.cfg;
  Avatar *a = r.world->Arrive(v.DisplayName(), v.citizen, v.kind == VisitorKind::kBot, v.kind == VisitorKind::kTourist,
                              v.x, v.y, v.z, v.yaw, nullptr);
  r.session = a ? a->session : 0;
  // Refused while ejected or while the name is taken; the step is skipped.
  if (a) server_.log().Note(0, "visitor " + a->name + " arrives in " + r.world->name());
  else server_.log().Note(0, "visitor " + v.DisplayName() + " cannot arrive in " + r.world->name());
  return a != nullptr;
}

void Visitors::Step(Runner &r, const ScriptStep &s) {
  // Leaving needs no presence and clears the session, so the next step makes the visitor arrive
  // again.
  if (s.action == "leave") {
    if (r.session) r.world->Leave(r.session);
    r.session = 0;
    return;
  }
  if (!EnsurePresent(r)) return;
  Avatar *a = r.world->FindBySession(r.session);
  if (s.action == "arrive") {
    std::istringstream in(s.args);
    // arrive moves only when three coordinates parse. Yaw is optional and otherwise keeps the
    // current value.
    int32_t x, y, z, yaw = a->yaw;
    if (in >> x >> y >> z) {
      in >> yaw;
      r.world->Move(*a, x, y, z, yaw);
    }
  } else if (s.action == "move") {
    std::istringstream in(s.args);
    // Numbers the arguments leave out keep the avatar's current values. For example, "5 6" changes
    // only x and y.
    int32_t x = a->x, y = a->y, z = a->z, yaw = a->yaw;
    in >> x >> y >> z >> yaw;
    r.world->Move(*a, x, y, z, yaw);
  } else if (s.action == "state") {
    std::istringstream in(s.args);
    in >> a->type >> a->gesture >> a->state;
    // The new type, gesture and state go through Move at the unchanged position.
    r.world->Move(*a, a->x, a->y, a->z, a->yaw);
  } else if (s.action == "say") {
    r.world->Say(*a, s.args);
  } else if (s.action == "whisper") {
    // The target name may be quoted (tourist) or bracketed (bot) and hold blanks.
    std::string name, text;
    const std::string &t = s.args;
    size_t end = std::string::npos;
    if (!t.empty() && t[0] == '"') end = t.find('"', 1);
    else if (!t.empty() && t[0] == '[') end = t.find(']', 1);
    else end = t.find(' ') == std::string::npos ? std::string::npos : t.find(' ') - 1;
    if (end == std::string::npos) return;
    // A quoted or bracketed name keeps its marks. For "\"Some One\" hello", end is 9, the name is
    // "\"Some One\"" and the text, once its leading blanks are trimmed, is "hello".
    name = t.substr(0, end + 1);
    text = t.substr(end + 1);
    while (!text.empty() && text.front() == ' ') text.erase(text.begin());
    if (Avatar *to = r.world->FindByName(name)) r.world->Whisper(*a, to->session, text);
    else server_.log().Note(0, "visitor " + a->name + " finds no " + name + " to whisper to");
  }
}

}  // namespace lvs
