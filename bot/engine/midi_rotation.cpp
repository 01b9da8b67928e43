/*
 * Runs the midi rotation. ChangeMidi takes a given file or the next entry from ChooseNextMidi,
 * writes the formatted midi action into every cached object that IsMidiObject accepts, and starts
 * a countdown from the file's playing time. Tick lowers that countdown once per call and calls
 * ChangeMidi again when it reaches zero; while off or waiting it only refreshes the status and
 * object count. Before the cache is ready, ChangeMidi only records the file, and the cache's
 * completion callback retries it. state_, current_ and countdown_ are shared by all of these
 * paths.
 */
#include "engine/midi_rotation.h"

#include <cstdlib>
#include <vector>

#include "config/dict_list.h"
#include "config/ini_data.h"
#include "config/midi_list.h"
#include "config/status_text.h"
#include "engine/chat_text.h"
#include "engine/dictionary_match.h"
#include "engine/object_cache.h"
#include "engine/robot.h"
#include "engine/text.h"
#include "objects/action_text.h"

namespace corvane {

namespace {

// "%s" the short name, "%S" the whole address, in one pass: nothing
// inserted is read again.
std::string AnnouncementText(std::string_view text, const std::string& current) {
  // The short name is what follows the last slash: "music/a.mid" gives "a.mid". With no slash, or
  // a slash at the end, the whole address is used, so "music/" stays "music/".
  std::size_t slash = current.rfind('/');
  std::string_view shortName = slash == std::string::npos || slash + 1 == current.size()
                                   ? std::string_view(current)
                                   : std::string_view(current).substr(slash + 1);
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A "%" before any other character, or at the end, is copied as it is. In "%%s" the first "%"
    // is copied and the second one is replaced.
    if (text[i] == '%' && i + 1 < text.size() && (text[i + 1] == 's' || text[i + 1] == 'S')) {
      out.append(text[i + 1] == 's' ? shortName : std::string_view(current));
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

// A playing time that can run out: the entry's own, else "time", at least 1.
std::int32_t Period(std::int32_t entryTime, std::int32_t settingTime) {
  // With both times 0 the period is 1, so a countdown always reaches a change.
  std::int32_t t = entryTime > 0 ? entryTime : settingTime;
  return t > 0 ? t : 1;
}

}  // namespace

bool IsMidiObject(const CIniData& ini, const CLVObject& object) {
  const std::string& model = ini.midiModel.Get();
  if (model.empty() || !EqualsNoCase(object.model, model)) return false;
  return ini.midiAllDescriptions != 0 || EqualsNoCase(object.description, ini.midiDescr.Get());
}

CMidiMember* ChooseNextMidi(CIniMidiList& list, bool atRandom,
                            const std::function<std::uint32_t()>& random) {
  CWList<CMidiMember>& members = list.List();
  if (members.Empty()) return nullptr;
  int unplayed = 0;
  // Each bool adds 0 or 1, which counts the entries not played in this round.
  for (const CMidiMember& m : members) unplayed += m.played == 0;
  // Once every entry has played, all are cleared and a new round begins. A list of one entry
  // therefore plays that entry every time.
  if (unplayed == 0) {
    for (CMidiMember& m : members) m.played = 0;
    unplayed = members.Count();
  }
  int pick = 0;
  // The draw is reduced modulo the unplayed count, and abs keeps a negative remainder in range.
  // For example, draw 7 with 3 unplayed gives pick 1, the second unplayed entry in list order.
  if (atRandom) pick = std::abs(static_cast<std::int32_t>(random()) % unplayed);
  CMidiMember* chosen = nullptr;
  for (CMidiMember& m : members) {
    if (m.played) continue;
    // pick counts down over unplayed entries only. Pick 0, used when not at random, takes the
    // first unplayed entry.
    if (pick-- == 0) {
      chosen = &m;
      break;
    }
  }
  if (!chosen) return nullptr;
  chosen->played = 1;
  list.lastTime = chosen->time;
  return chosen;
}

CMidiRotation::CMidiRotation(CRobot& robot, CObjectCache& cache)
    : CEngineComponent(robot), cache_(cache) {
  // Only a waiting rotation restarts here. An empty current_ becomes nullopt, so the list chooses
  // the file.
  cache_.OnComplete([this] {
    if (state_ == MidiState::kWaiting) {
      ChangeMidi(current_.empty() ? std::nullopt : std::optional<std::string>(current_));
    }
  });
}

void CMidiRotation::RegisterActions(CActionTable& table) {
  table.Register(ActionKind::kPlayMidi, [this](const CActionCall& c) {
    ChangeMidi(robot_.ExpandText(c.step.data1));
    return true;
  });
  table.Register(ActionKind::kNextMidi, [this](const CActionCall& c) {
    robot_.Reply(c.session, c.mode, c.step.data1);
    // The next tick changes the file.
    countdown_ = 1;
    return true;
  });
}

void CMidiRotation::Reset() {
  state_ = MidiState::kOff;
  countdown_ = 0;
}

void CMidiRotation::OnStarted() { ChangeMidi(std::nullopt); }

void CMidiRotation::OnStopped() { state_ = MidiState::kOff; }

void CMidiRotation::Status(const std::string& text) { robot_.Host().MidiStatusText(text); }

void CMidiRotation::ChangeMidi(std::optional<std::string> file) {
  CIniData& ini = robot_.Ini();
  if (!ini.midiActive) return;
  // A file name never brings a second command into the objects' action.
  if (file) *file = std::string(SafeActionArgument(*file));
  if (!cache_.Ready()) {
    state_ = MidiState::kWaiting;
    // Remembered so the cache's completion can put this same file on.
    current_ = file.value_or("");
    return;
  }
  std::int32_t period = 0;
  if (file && !file->empty()) {
    current_ = *file;
    period = Period(0, ini.midiTime);
  } else {
    // A midiPlaySeq of 1 selects the random draw; any other value takes the list order.
    CMidiMember* next = ChooseNextMidi(ini.midiList, ini.midiPlaySeq == 1, [] { return lv_random(); });
    if (!next && !ini.midiList.List().Empty()) {
      robot_.LogError("Internal error: cannot get music file name although list is not empty");
    }
    // A list address is cleaned the same way as a given file.
    current_ = next ? std::string(SafeActionArgument(next->url)) : std::string();
    period = Period(next ? next->time : 0, ini.midiTime);
  }
  if (current_.empty()) {
    // Nothing to play: the objects keep their music (and their owner's
    // actions); the next query completion tries again.
    state_ = MidiState::kWaiting;
    Status("No midi file to play");
    robot_.Host().MidiObjectCount(0);
    return;
  }
  // current_ fills the first placeholder of the configured action.
  const std::string command = FormatText(ini.midiAction.Get(), {current_});

  std::vector<std::pair<CLVObject, CLVObject>> changes;
  if (ini.midiModel.Get().empty()) {
    Status("No midi model entered");
  } else {
    // Each pair holds the cached object and a copy carrying the new action; both go to
    // SendChanges.
    for (CLVObject* o : cache_.Property().FindAll([&](const CLVObject& o) { return IsMidiObject(ini, o); })) {
      CLVObject changed = *o;
      changed.action = command;
      changes.emplace_back(*o, std::move(changed));
    }
  }
  const int count = static_cast<int>(changes.size());
  // With no match the state is waiting and current_ is kept, so the next completion tries this
  // file again.
  if (count == 0) {
    state_ = MidiState::kWaiting;
    Status("No midi objects nearby");
  } else {
    cache_.SendChanges(changes);
    Status("Midi object(s) changed...");
    countdown_ = period;
    Announce();
    std::string name = robot_.avatarName;
    robot_.HandToDictionary(kEventNextMidi, name, "Midi Skip", 0, 0, true, current_);
    state_ = MidiState::kPlaying;
  }
  robot_.Host().MidiObjectCount(count);
}

// Once the query has completed, waiting means no object matched: the owner
// sees what was looked for rather than a query that is long over.
std::string CMidiRotation::WaitingText() const {
  const CIniData& ini = robot_.Ini();
  if (!cache_.Ready()) return "Waiting for property query";
  if (ini.midiModel.Get().empty()) return "No midi model entered";
  if (ini.midiAllDescriptions != 0) {
    return FormatText("no midi objects found for model \"%s\" and any description",
                      {ini.midiModel.Get()});
  }
  return FormatText("no midi objects found for model \"%s\" and description \"%s\"",
                    {ini.midiModel.Get(), ini.midiDescr.Get()});
}

void CMidiRotation::Announce() {
  std::string text(TrimRight(robot_.Ini().midiAnnouncement.Get()));
  if (text.empty() || current_.empty()) return;
  std::string said = AnnouncementText(text, current_);
  // Through the chat queue, as an announcement; failures are not reported.
  if (!said.empty()) {
    robot_.SayAs(ChatKind::kAnnouncement, 0, kModeSay, said, {}, /*reportFailure=*/false);
  }
}

void CMidiRotation::SettingsApplied(bool recognitionChanged, bool wasActive) {
  if (!robot_.Running()) return;
  if (!robot_.Ini().midiActive) {
    state_ = MidiState::kOff;
    countdown_ = 1;
    return;
  }
  // Other setting changes leave the current file and its countdown running.
  if (recognitionChanged || !wasActive) ChangeMidi(std::nullopt);
}

void CMidiRotation::Tick(CTick&) {
  // Clearing "active" turns the rotation off at the next tick, even without SettingsApplied.
  if (!robot_.Ini().midiActive) state_ = MidiState::kOff;
  switch (state_) {
    case MidiState::kOff:
      Status("Midi mode is off");
      robot_.Host().MidiObjectCount(0);
      return;
    case MidiState::kWaiting:
      Status(WaitingText());
      robot_.Host().MidiObjectCount(0);
      return;
    case MidiState::kPlaying:
      if (countdown_ <= 0) return;
      --countdown_;
      // The status shows the countdown after the decrement: a period of 3 shows 2, 1, then 0, and
      // ChangeMidi runs on that third tick.
      Status(FormatText("Last Midi File: %s. Next change in %d seconds",
                        {current_, std::to_string(countdown_)}));
      if (countdown_ < 1) ChangeMidi(std::nullopt);
      return;
  }
}

void CMidiRotation::FillContext(CExpandContext& context) const { context.midi = current_; }

void CMidiRotation::FillStatus(StatusValues& values) const {
  values.midiState = static_cast<int>(state_);
  values.currentMidi = current_;
}

}  // namespace corvane
