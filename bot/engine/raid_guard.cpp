#include "engine/raid_guard.h"

#include <algorithm>
#include <functional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/keeper.h"
#include "engine/robot.h"
#include "engine/text.h"

namespace corvane {

namespace {

// The longest line key kept; chat lines are shorter anyway.
constexpr std::size_t kMaxKeyBytes = 256;

std::size_t Capped(std::int64_t n) {
  return static_cast<std::size_t>(std::clamp<std::int64_t>(n, 1, CRaidGuard::kMaxHeld));
}

}  // namespace

CRaidGuard::CRaidGuard(CRobot& robot, CKeeper& keeper)
    : CEngineComponent(robot), keeper_(keeper) {}

std::size_t CRaidGuard::ArrivalCapacity() const {
  return Capped(robot_.Ini().raidArrivals);
}

std::size_t CRaidGuard::LineCapacity() const {
  const std::int64_t same = robot_.Ini().raidSame;
  // Room for the other chat that goes on between the raid's lines.
  return same <= 0 ? 1 : Capped(std::max<std::int64_t>(same * 32, 256));
}

std::string CRaidGuard::SameLineKey(std::string_view line) {
  char key[kMaxKeyBytes];
  std::size_t n = 0;
  bool blank = false;
  for (char c : Trim(line)) {
    if (IsSpace(c)) {
      blank = true;
      continue;
    }
    if (blank && n < kMaxKeyBytes) key[n++] = ' ';
    blank = false;
    if (n == kMaxKeyBytes) break;
    key[n++] = FoldAscii(c);
  }
  return std::string(key, n);
}

void CRaidGuard::HoldLine(Line line) {
  const std::size_t capacity = LineCapacity();
  if (capacity != lines_.Capacity()) {
    lines_.SetCapacity(capacity);
    lineHashes_.clear();
    for (std::size_t i = 0; i < lines_.Size(); ++i) ++lineHashes_[lines_.Newest(i).hash];
  }
  if (lines_.Size() == lines_.Capacity()) {
    auto it = lineHashes_.find(lines_.Newest(lines_.Size() - 1).hash);
    if (it != lineHashes_.end() && --it->second <= 0) lineHashes_.erase(it);
  }
  ++lineHashes_[line.hash];
  lines_.Push(std::move(line));
}

void CRaidGuard::ClearLines() {
  lines_.Clear();
  lineHashes_.clear();
}

void CRaidGuard::Reset() {
  arrivals_.Clear();
  ClearLines();
  raidMode_ = false;
  lastCounted_ = 0;
  burst_ = false;
  enteredAt_ = burstLast_ = 0;
  awaitingEntry_ = false;
}

void CRaidGuard::OnStarted() { Entered(robot_.Now()); }

void CRaidGuard::OnStopped() { Reset(); }

void CRaidGuard::OnPresenceLost() {
  // Sessions of the avatars that were in sight mean nothing any more.
  arrivals_.Clear();
  ClearLines();
  burst_ = false;
  awaitingEntry_ = true;
}

void CRaidGuard::OnBotMoved(bool enteredWorld) {
  // Within a world nothing pauses the guard, however far the bot went.
  if (enteredWorld) Entered(robot_.Now());
}

void CRaidGuard::OnWorldAttributes() {
  // Every entry brings the world's settings before its avatars; so do a
  // caretaker's changes, but those come while the bot is in the world.
  if (awaitingEntry_) Entered(robot_.Now());
}

void CRaidGuard::Entered(std::int64_t now) {
  awaitingEntry_ = false;
  burst_ = true;
  enteredAt_ = burstLast_ = now;
}

bool CRaidGuard::InEntryBurst(std::int64_t now) {
  if (!burst_) return false;
  if (now - burstLast_ > 1 || now - enteredAt_ >= robot_.Ini().raidSeconds) {
    burst_ = false;
    return false;
  }
  burstLast_ = now;
  return true;
}

bool CRaidGuard::Exempt(const CUserEntry& avatar) const {
  const CIniData& ini = robot_.Ini();
  return robot_.IsOwner(avatar.name) || NameInList(ini.secureAccess.Get(), avatar.name) ||
         (avatar.IsBot() && ini.protBots);
}

void CRaidGuard::Start(std::int64_t now, const std::string& report) {
  lastCounted_ = now;
  if (raidMode_) return;
  raidMode_ = true;
  // A notice of the bot's own, even when a line set it off.
  CChatKindScope kind(robot_, ChatKind::kAnnouncement);
  robot_.ReportToOwners(report);
  robot_.LogInfo("%s", {report});
}

void CRaidGuard::CheckEnd() {
  if (!raidMode_) return;
  const std::int64_t now = robot_.Now();
  // At least a minute: raid mode that ended at every tick would only
  // switch on and off while the raid goes on.
  const std::int64_t minutes = std::max<std::int64_t>(robot_.Ini().raidMinutes, 1);
  if (now - lastCounted_ < minutes * 60) return;
  raidMode_ = false;
  // The arrivals of this raid are dealt with; the next one counts afresh.
  arrivals_.Clear();
  robot_.ReportToOwners("Raid mode off");
  robot_.LogInfo("Raid mode off");
}

void CRaidGuard::MeetArrival(std::int32_t session) {
  const CUserEntry* avatar = robot_.Roster().FindSession(session);
  if (!avatar || !avatar->present) return;
  const CIniData& ini = robot_.Ini();
  if (avatar->IsTourist() && ini.raidTourists) {
    keeper_.WarnOrEject(session, {}, {}, false, !ini.noBadNamesAnnounce,
                        KeeperRule::kRaidArrival);
    return;
  }
  CCurrentAvatar current(robot_, avatar->name);
  keeper_.Warn(session, KeeperRule::kRaidArrival, robot_.ExpandText(ini.raidMsg.Get()),
               kModeWhisper);
}

void CRaidGuard::OnAvatarAdd(CUserEntry& avatar) {
  const CIniData& ini = robot_.Ini();
  const bool counting = ini.raidArrivals > 0 && ini.raidSeconds > 0;
  if (!counting && !raidMode_) return;
  const std::int64_t now = robot_.Now();
  if (Exempt(avatar)) return;
  // The burst of the bot's own entry is no raid; in raid mode it is met.
  if (InEntryBurst(now) && !raidMode_) return;
  const std::int32_t session = avatar.session;
  // Another check of this arrival ejected it already.
  const bool out = keeper_.LastEjected() == session;

  if (counting) {
    arrivals_.SetCapacity(ArrivalCapacity());
    arrivals_.Push({now, session, out});
  }
  if (raidMode_) {
    lastCounted_ = now;
    if (counting) arrivals_.Newest(0).handled = true;
    if (!out) MeetArrival(session);
    return;
  }
  const std::size_t needed = ArrivalCapacity();
  if (arrivals_.Size() < needed) return;
  const Arrival& oldest = arrivals_.Newest(needed - 1);
  if (now - oldest.time >= ini.raidSeconds) return;
  Start(now, FormatText("Raid mode on: %d arrivals in %d seconds",
                        {std::to_string(needed), std::to_string(ini.raidSeconds)}));
  // The arrivals that set it off are the raid's first.
  std::vector<std::int32_t> met;
  for (std::size_t i = needed; i-- > 0;) {
    Arrival& a = arrivals_.Newest(i);
    if (a.handled) continue;
    a.handled = true;
    met.push_back(a.session);
  }
  for (std::int32_t s : met) MeetArrival(s);
}

bool CRaidGuard::EjectSpeaker(std::int32_t session, const std::string& text) {
  const CUserEntry* avatar = robot_.Roster().FindSession(session);
  if (!avatar || !avatar->present) return false;
  return keeper_.WarnOrEject(session, {}, {}, false, !robot_.Ini().noBadNamesAnnounce,
                             KeeperRule::kRaidSame, text);
}

bool CRaidGuard::OnChat(CChatLine& chat) {
  const CIniData& ini = robot_.Ini();
  // A whisper to the bot disturbs nobody, however many send the same one.
  if (ini.raidSame <= 0 || ini.raidSeconds <= 0 || chat.session == 0 || chat.type == 2) {
    return false;
  }
  std::string key = SameLineKey(chat.text);
  if (key.empty() || !chat.speaker || Exempt(*chat.speaker)) return false;

  const std::int64_t now = robot_.Now();
  const std::size_t hash = std::hash<std::string>{}(key);
  HoldLine({now, chat.session, hash, std::move(key), AuditText(chat.text, kAuditLineBytes), false});
  const Line& said = lines_.Newest(0);
  const std::size_t needed = Capped(ini.raidSame);
  // Fewer lines of this hash than speakers needed: no raid, whoever said them.
  if (static_cast<std::size_t>(lineHashes_[hash]) < needed) return false;

  // The different speakers of this line within the window, each with its
  // newest line and whether the guard dealt with it before; the ring is in
  // time order, so the scan stops at the window's start.
  // Kept between lines so that a common line does not allocate each time.
  auto& speakers = scanSpeakers_;
  auto& order = scanOrder_;  // newest first
  speakers.clear();
  order.clear();
  std::size_t inWindow = 0;
  // When the line was first said within the window: the burst's beginning.
  std::int64_t burstStart = now;
  for (; inWindow < lines_.Size(); ++inWindow) {
    const Line& l = lines_.Newest(inWindow);
    if (now - l.time >= ini.raidSeconds) break;
    if (l.hash != said.hash || l.key != said.key) continue;
    burstStart = l.time;
    auto [it, added] = speakers.try_emplace(l.session, ScanSpeaker{inWindow, l.handled});
    if (added) {
      order.push_back(l.session);
    } else {
      it->second.handled = it->second.handled || l.handled;
    }
  }
  if (speakers.size() < needed) return false;

  Start(now, FormatText("Raid mode on: %d avatars said the same line in %d seconds",
                        {std::to_string(speakers.size()), std::to_string(ini.raidSeconds)}));
  // Every speaker of the line is dealt with now, once. Whoever said it
  // first, and whoever was in sight before the burst began, may be the one
  // whom the others repeat: spared.
  const std::string wanted = said.key;
  const std::size_t wantedHash = said.hash;
  const std::int32_t first = order.back();
  std::vector<std::pair<std::int32_t, std::string>> ejects, spared;
  // In the order they spoke.
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    const std::int32_t session = *it;
    const ScanSpeaker& sp = speakers.at(session);
    if (sp.handled) continue;
    const CUserEntry* avatar = robot_.Roster().FindSession(session);
    const bool before = avatar && avatar->arrivalTime < burstStart;
    auto& list = session == first || before ? spared : ejects;
    list.emplace_back(session, lines_.Newest(sp.newest).text);
  }
  for (std::size_t i = 0; i < inWindow; ++i) {
    Line& l = lines_.Newest(i);
    if (l.hash == wantedHash && l.key == wanted) l.handled = true;
  }
  bool speakerOut = speakers.at(chat.session).handled;
  for (const auto& [session, text] : ejects) {
    if (EjectSpeaker(session, text) && session == chat.session) speakerOut = true;
  }
  for (const auto& [session, text] : spared) keeper_.Spare(session, KeeperRule::kRaidSame, text);
  // The speaker's line goes no further once the speaker is out (or, in a
  // dry run, would be).
  return speakerOut;
}

}  // namespace corvane
