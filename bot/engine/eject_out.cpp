/*
 * Limits outgoing ejections with a fixed window: TakeSlot counts sends per window, Send goes out
 * at once only when nothing waits, Flush drains the queue in order, and Tick reports drops once a
 * burst is over.
 */
#include "engine/eject_out.h"

#include <algorithm>

namespace corvane {

bool CEjectOut::TakeSlot() {
  const std::uint64_t now = clock_();
  // An empty count also restarts the window. With kPerWindow 50, a 51st call within 1000 ms of
  // windowStart_ is refused until a call comes at or after windowStart_ + 1000.
  if (windowCount_ == 0 || now - windowStart_ >= kWindowMs) {
    windowStart_ = now;
    windowCount_ = 0;
  }
  if (windowCount_ >= kPerWindow) return false;
  ++windowCount_;
  return true;
}

bool CEjectOut::Send(CEjectRequest request) {
  Flush();
  // Flushing first keeps the waiting requests ahead of the new one.
  if (queue_.empty() && TakeSlot()) {
    send_(request);
    return true;
  }
  // Set even for a duplicate, so Tick holds back its summary while requests keep arriving.
  heldThisSecond_ = true;
  const std::int32_t session = request.decision.session;
  if (std::any_of(queue_.begin(), queue_.end(),
                  [session](const CEjectRequest& r) { return r.decision.session == session; })) {
    return false;
  }
  // Room is made by dropping the oldest, counted as lost for want of room.
  if (queue_.size() >= kHeldRequests) {
    queue_.pop_front();
    ++droppedFull_;
  }
  queue_.push_back(std::move(request));
  return false;
}

void CEjectOut::Flush() {
  while (!queue_.empty() && TakeSlot()) {
    // Sending may lead back here (the keeper's bookkeeping): take it first.
    CEjectRequest request = std::move(queue_.front());
    queue_.pop_front();
    send_(request);
  }
}

void CEjectOut::Forget(std::int32_t session) {
  const auto gone = std::remove_if(queue_.begin(), queue_.end(), [session](const CEjectRequest& r) {
    return r.decision.session == session;
  });
  droppedLeft_ += static_cast<int>(queue_.end() - gone);
  queue_.erase(gone, queue_.end());
}

void CEjectOut::Clear() {
  droppedLeft_ += static_cast<int>(queue_.size());
  queue_.clear();
}

void CEjectOut::Tick() {
  Flush();
  // Because the flag is cleared here, the summary comes only after a whole second with no new
  // waits and an empty queue.
  if (heldThisSecond_ || !queue_.empty()) {
    heldThisSecond_ = false;
    return;
  }
  // Only requests lost for want of room are worth a line; those of avatars
  // who left anyway are told alongside.
  if (droppedFull_ != 0 && dropped_) dropped_(droppedFull_, droppedLeft_);
  droppedFull_ = droppedLeft_ = 0;
}

}  // namespace corvane
