/*
 * Counts lines heard, replies and dropped lines, tracks reconnections and since when the bot is in
 * its world, and keeps a ring of the newest reply times for median and maximum.
 */
#include "engine/engine_stats.h"

#include <algorithm>
#include <chrono>

#include "engine/robot.h"

namespace corvane {

namespace {

std::int64_t MonotonicUs() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

void CEngineStats::OnStarted() {
  linesHeard_ = 0;
  replies_ = 0;
  linesDropped_ = 0;
  reconnects_ = 0;
  worldLost_ = false;
  universeLost_ = false;
  replyUs_.clear();
  // The write position restarts with the ring, so it refills from slot 0.
  replyNext_ = 0;
  // Start enters the world before the components hear of the start.
  connectedSince_ = robot_.CurrentWorld().empty() ? 0 : robot_.Now();
}

void CEngineStats::OnStopped() {
  connectedSince_ = 0;
  worldLost_ = false;
  universeLost_ = false;
  // A reply after the stop is then not timed against a line heard before it.
  chatStartUs_ = -1;
}

void CEngineStats::OnBotMoved(bool enteredWorld) {
  if (enteredWorld) connectedSince_ = robot_.Now();
}

bool CEngineStats::OnChat(CChatLine&) {
  ++linesHeard_;
  chatStartUs_ = MonotonicUs();
  // False lets the line go on to the other components.
  return false;
}

void CEngineStats::OnWorldDisconnect() {
  worldLost_ = true;
  // Restored by OnWorldAttributes once the library reconnects.
  connectedSince_ = 0;
}

void CEngineStats::OnWorldAttributes() {
  // The library reconnected on its own; the world greets with its settings.
  if (!worldLost_) return;
  worldLost_ = false;
  ++reconnects_;
  connectedSince_ = robot_.Now();
}

void CEngineStats::OnUniverseDisconnect() { universeLost_ = true; }

// The universe answers every login, a reconnection's too, with its settings.
void CEngineStats::OnUniverseAttributes() { universeLost_ = false; }

void CEngineStats::ReplySent(std::int64_t heardUs) {
  ++replies_;
  // A reply to no line counts but is not timed.
  if (heardUs < 0) return;
  std::int64_t took = MonotonicUs() - heardUs;
  if (replyUs_.size() < kReplyWindow) {
    replyUs_.push_back(took);
  } else {
    replyUs_[replyNext_] = took;
  }
  // Once full, replyNext_ points at the oldest value: after 100 replies the 101st overwrites slot
  // 0.
  replyNext_ = (replyNext_ + 1) % kReplyWindow;
}

std::int64_t CEngineStats::ReplyMedianUs() const {
  if (replyUs_.empty()) return 0;
  std::vector<std::int64_t> sorted = replyUs_;
  // With an even count this takes the upper middle: of 4 values, sorted[2]. Sorting a copy keeps
  // the ring's order intact.
  auto middle = sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 2);
  std::nth_element(sorted.begin(), middle, sorted.end());
  return *middle;
}

std::int64_t CEngineStats::ReplyMaxUs() const {
  if (replyUs_.empty()) return 0;
  return *std::max_element(replyUs_.begin(), replyUs_.end());
}

}  // namespace corvane
