// What an owner or a monitor wants to know of a running bot that no other
// part of the engine keeps: lines heard, replies sent and how long the
// engine took to answer a line, world reconnections, and since when the bot
// is in its world.
//
// Invariants: the reply times hold at most kReplyWindow values, the newest
// ones; a reply counts once it left (the library took it), and a line of
// any kind that never left (dropped under the chat rate limit, about an
// avatar who left, or refused) counts apart. Counts start at 0 at every
// start of the bot.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/component.h"

namespace corvane {

class CEngineStats : public CEngineComponent {
 public:
  static constexpr std::size_t kReplyWindow = 100;

  explicit CEngineStats(CRobot& robot) : CEngineComponent(robot) {}
  const char* Name() const override { return "statistics"; }

  void OnStarted() override;
  void OnStopped() override;
  void OnBotMoved(bool enteredWorld) override;
  // Sees every line first and passes it on.
  bool OnChat(CChatLine& chat) override;
  void OnWorldDisconnect() override;
  void OnWorldAttributes() override;
  void OnUniverseDisconnect() override;
  void OnUniverseAttributes() override;

  // The library took a reply (said or whispered); `heardUs` is when the
  // line it answers was heard (HeardUs), -1 when it answers none.
  void ReplySent(std::int64_t heardUs);
  // A line of the bot's never left.
  void LineDropped() { ++linesDropped_; }
  // When the line being handled was heard (a steady clock's microseconds);
  // -1 outside a line.
  std::int64_t HeardUs() const { return chatStartUs_; }
  // The line that OnChat saw has gone through every component.
  void ChatHandled() { chatStartUs_ = -1; }

  std::int64_t LinesHeard() const { return linesHeard_; }
  std::int64_t Replies() const { return replies_; }
  std::int64_t LinesDropped() const { return linesDropped_; }
  int Reconnects() const { return reconnects_; }
  // A connection of the running bot (universe or world) is lost and the
  // library has not yet brought it back.
  bool Reconnecting() const { return worldLost_ || universeLost_; }
  // Seconds since 1970 when the bot last came into its world; 0 while out.
  std::int64_t ConnectedSince() const { return connectedSince_; }
  // Microseconds from hearing a line to a reply to it, over the last
  // kReplyWindow replies to lines; 0 when there is none.
  std::int64_t ReplyMedianUs() const;
  std::int64_t ReplyMaxUs() const;

 private:
  std::int64_t linesHeard_ = 0;
  std::int64_t replies_ = 0;
  std::int64_t linesDropped_ = 0;
  int reconnects_ = 0;
  bool worldLost_ = false;
  bool universeLost_ = false;
  std::int64_t connectedSince_ = 0;
  std::int64_t chatStartUs_ = -1;
  std::vector<std::int64_t> replyUs_;  // ring of the newest reply times
  std::size_t replyNext_ = 0;
};

}  // namespace corvane
