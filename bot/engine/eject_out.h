// The keeper's ejection requests on their way out. The library sends an
// ejection at once, with no rate limit of its own, and drops a world
// connection whose send queue grows too long; a raid of thousands of
// tourists would have the bot drop its own world (and the lines said to it
// meanwhile). So requests leave at most kPerWindow in each window of
// kWindowMs, which leaves most of the connection to the chat queue.
//
// A request that finds the window full waits here, in order. At most
// kHeldRequests wait; when full, the oldest is dropped (its avatar is not
// ejected). A waiting request for an avatar who leaves is dropped, and a
// second request for an avatar already waiting is not queued again. After a
// second in which nothing had to wait, one information line tells how many
// requests the burst dropped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <utility>

#include "engine/keeper_audit.h"

namespace corvane {

struct CEjectRequest {
  CKeeperDecision decision;  // decision.session is the avatar to eject
  std::int32_t seconds = 0;
  bool counted = false;  // counts among the warn-or-eject step's ejections
};

class CEjectOut {
 public:
  static constexpr int kPerWindow = 50;
  static constexpr std::uint64_t kWindowMs = 1000;
  static constexpr std::size_t kHeldRequests = 2000;

  // Hands a request to the library.
  using Sender = std::function<void(const CEjectRequest&)>;
  // The summary of a burst that dropped requests.
  using DropSink = std::function<void(int full, int left)>;
  // Milliseconds of a steady clock (the library's lv_tick).
  using Clock = std::function<std::uint64_t()>;

  CEjectOut(Sender send, DropSink dropped, Clock clock)
      : send_(std::move(send)), dropped_(std::move(dropped)), clock_(std::move(clock)) {}

  // Sends the request now when the window has room and nothing waits;
  // true when it went out, false when it waits.
  bool Send(CEjectRequest request);
  // Sends what waits, as far as the window lets it.
  void Flush();
  // The avatar left: its waiting request is dropped.
  void Forget(std::int32_t session);
  // Nobody is in sight any more (or the bot stopped): everything is dropped.
  void Clear();
  // Once a second: a burst that is over reports what it dropped.
  void Tick();

  std::size_t Waiting() const { return queue_.size(); }

 private:
  bool TakeSlot();

  Sender send_;
  DropSink dropped_;
  Clock clock_;
  std::uint64_t windowStart_ = 0;
  int windowCount_ = 0;
  std::deque<CEjectRequest> queue_;
  int droppedFull_ = 0;  // since the burst began
  int droppedLeft_ = 0;
  bool heldThisSecond_ = false;
};

}  // namespace corvane
