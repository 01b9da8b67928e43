// The raid guard: many avatars arriving within seconds, or many avatars
// each saying the same line once, which the per-avatar criteria never
// catch.
//
// "raidarrivals" arrivals within "raidseconds" seconds, or "raidsame"
// different avatars saying the same line (without regard to case, to blanks
// around it and to the length of blank runs inside it) within "raidseconds",
// start raid mode. Each of those avatars is ejected without warnings,
// except the one that said the line first and those in sight before the
// line was first said (two raiders may repeat an innocent's line): those
// are spared, and the audit log says so. In
// raid mode every arrival is met too: a tourist is ejected when
// "raidtourists" is set, anybody else is warned with "raidmsg". The
// arrivals that started raid mode count as arriving in it. Raid mode ends
// "raidminutes" (at least one) after the last arrival (or line) that
// counted. Owners
// present are told when it starts and ends, and so is the error log.
//
// "Within S seconds": the newest and the oldest of them lie less than S
// seconds apart. A setting of 0 switches its trigger off; so does
// "raidseconds" 0 for both.
//
// Never counted, warned or ejected: the bot owners, the names of
// "secureaccess" and, with "protbots", bots. Outside raid mode, nor are
// the avatars that the world sends when the bot itself enters a world (at
// the start, a change of world, or when the library enters again after a
// lost connection): they were there before the bot, not arriving. That
// burst is the arrivals from the entry on, each at most a second after the
// one before, for at most "raidseconds"; the first quiet second ends it.
// Nothing else pauses the guard: a move of the bot within a world (goto,
// follow, home, teleport) brings avatars into sight that count like any
// others, and in raid mode every arrival is met, the burst of an entry
// too.
//
// Memory is bounded whatever the rate: the arrivals and the lines are held
// in rings of fixed capacity (see ArrivalCapacity, LineCapacity).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/bounded_ring.h"
#include "engine/component.h"

namespace corvane {

class CKeeper;

class CRaidGuard : public CEngineComponent {
 public:
  // No ring ever holds more.
  static constexpr std::size_t kMaxHeld = 4096;

  // Decisions are carried out by `keeper`.
  CRaidGuard(CRobot& robot, CKeeper& keeper);
  const char* Name() const override { return "raid guard"; }

  void Reset() override;
  void OnStarted() override;
  void OnStopped() override;
  void OnPresenceLost() override;
  void OnBotMoved(bool enteredWorld) override;
  // After a lost world: the library's entry brings the world's settings.
  void OnWorldAttributes() override;
  void OnAvatarAdd(CUserEntry& avatar) override;
  // True when the speaker was ejected for saying what the raid says.
  bool OnChat(CChatLine& chat) override;

  // Ends raid mode once "raidminutes" passed since the last arrival that
  // counted (the keeper's tick calls it).
  void CheckEnd();

  bool RaidMode() const { return raidMode_; }
  // What the rings hold now, and the most they may hold with the settings
  // as they are (never more than kMaxHeld).
  std::size_t ArrivalsHeld() const { return arrivals_.Size(); }
  std::size_t LinesHeld() const { return lines_.Size(); }
  std::size_t ArrivalCapacity() const;
  std::size_t LineCapacity() const;

  // A line as the guard compares it: blanks at both ends dropped, runs of
  // blanks made one blank, ASCII letters in lower case.
  static std::string SameLineKey(std::string_view line);

 private:
  struct Arrival {
    std::int64_t time = 0;
    std::int32_t session = 0;
    bool handled = false;
  };
  struct Line {
    std::int64_t time = 0;
    std::int32_t session = 0;
    std::size_t hash = 0;
    std::string key;
    std::string text;  // as said, made fit for the audit log
    bool handled = false;
  };

  // Holds the line, keeping the count of each line's hash in step.
  void HoldLine(Line line);
  void ClearLines();

  bool Exempt(const CUserEntry& avatar) const;
  // The bot entered a world now: its avatars come in a burst.
  void Entered(std::int64_t now);
  // The avatar arrives in the burst of the bot's entry (and prolongs it).
  bool InEntryBurst(std::int64_t now);
  void Start(std::int64_t now, const std::string& report);
  // Raid mode meets an arrival: ejects a tourist or warns.
  void MeetArrival(std::int32_t session);
  // Ejects one speaker of the raid's line; true when it was (or a dry run
  // says it would have been).
  bool EjectSpeaker(std::int32_t session, const std::string& text);

  CKeeper& keeper_;
  CBoundedRing<Arrival> arrivals_;
  CBoundedRing<Line> lines_;
  // The scan of one line's speakers: each with its newest line and whether
  // the guard dealt with it before.
  struct ScanSpeaker {
    std::size_t newest;
    bool handled;
  };
  std::unordered_map<std::int32_t, ScanSpeaker> scanSpeakers_;
  std::vector<std::int32_t> scanOrder_;
  // How many held lines have each hash: most lines are said by one avatar
  // only, and this tells so without looking through the ring. Never more
  // entries than lines held.
  std::unordered_map<std::size_t, int> lineHashes_;
  bool raidMode_ = false;
  std::int64_t lastCounted_ = 0;
  // The entry's burst: when the bot entered, and the latest arrival of the
  // burst; off once a quiet second ended it.
  bool burst_ = false;
  std::int64_t enteredAt_ = 0;
  std::int64_t burstLast_ = 0;
  // The world was lost: the library's next entry sends its avatars again.
  bool awaitingEntry_ = false;
};

}  // namespace corvane
