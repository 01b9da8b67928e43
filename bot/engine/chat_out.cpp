#include "engine/chat_out.h"

#include <algorithm>

namespace corvane {

namespace {

constexpr int kNotYet = 401;

}  // namespace

bool CChatOut::TrySend(const CChatOutLine& line) {
  Window& w = WindowOf(line);
  const std::uint64_t now = clock_ ? clock_() : 0;
  // The library's rule: a window opens with the first line after it ran out.
  if (w.count == 0 || now > w.start + kWindowMs || now < w.start) w = Window{now, 0};
  if (line.kind == ChatKind::kAnnouncement && w.count >= kLinesPerWindow - kReplyShare) return false;
  int rc = send_(line);
  if (rc == kNotYet) {
    // Lines of others (or of an earlier window) filled it.
    w.count = kLinesPerWindow;
    return false;
  }
  ++w.count;
  if (rc != 0 && failed_) failed_(rc);
  return true;
}

void CChatOut::Send(CChatOutLine line) {
  // A reply overtakes waiting announcements, never waiting replies.
  const bool behind = line.kind == ChatKind::kReply ? !replies_.empty() : Waiting() != 0;
  if (behind) {
    Hold(std::move(line));
    Flush();
    return;
  }
  if (!TrySend(line)) Hold(std::move(line));
}

void CChatOut::Hold(CChatOutLine line) {
  heldThisSecond_ = true;
  std::deque<CChatOutLine>& queue = Queue(line.kind);
  if (queue.size() >= kHeldLines) {
    queue.pop_front();
    ++droppedFull_;
  }
  queue.push_back(std::move(line));
}

void CChatOut::Flush() {
  if (Waiting() == 0) return;
  // Said and whispered lines have separate windows: one that is shut does
  // not hold up the other.
  for (std::deque<CChatOutLine>* queue : {&replies_, &announcements_}) {
    bool sayShut = false, whisperShut = false;
    for (std::size_t i = 0; i < queue->size() && !(sayShut && whisperShut);) {
      const CChatOutLine& line = (*queue)[i];
      bool& shut = line.to != 0 ? whisperShut : sayShut;
      if (shut) {
        ++i;
      } else if (TrySend(line)) {
        queue->erase(queue->begin() + static_cast<std::ptrdiff_t>(i));
      } else {
        shut = true;
        ++i;
      }
    }
  }
}

void CChatOut::Forget(std::int32_t session) {
  if (session == 0 || Waiting() == 0) return;
  for (std::deque<CChatOutLine>* queue : {&replies_, &announcements_}) {
    droppedLeft_ += static_cast<int>(std::erase_if(*queue, [&](const CChatOutLine& line) {
      return line.about == session || line.to == session;
    }));
  }
}

void CChatOut::Clear() {
  droppedLeft_ += static_cast<int>(Waiting());
  replies_.clear();
  announcements_.clear();
}

void CChatOut::Tick() {
  Flush();
  if (heldThisSecond_ || Waiting() != 0) {
    heldThisSecond_ = false;
    return;
  }
  if ((droppedFull_ != 0 || droppedLeft_ != 0) && dropped_) dropped_(droppedFull_, droppedLeft_);
  droppedFull_ = droppedLeft_ = 0;
}

}  // namespace corvane
