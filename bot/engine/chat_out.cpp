#include "engine/chat_out.h"

#include <algorithm>

namespace corvane {

namespace {

constexpr int kNotYet = 401;

}  // namespace

// Counts the nesting of public calls; the outermost one runs the callbacks
// of the lines that finished meanwhile.
class CChatOut::Busy {
 public:
  explicit Busy(CChatOut& out) : out_(out) { ++out_.depth_; }
  ~Busy() {
    if (--out_.depth_ == 0) out_.RunFinished();
  }
  Busy(const Busy&) = delete;
  Busy& operator=(const Busy&) = delete;

 private:
  CChatOut& out_;
};

void CChatOut::RunFinished() {
  ++depth_;
  // A callback may send, and so finish, further lines.
  while (!finished_.empty()) {
    auto [done, sent] = std::move(finished_.front());
    finished_.erase(finished_.begin());
    done(sent);
  }
  --depth_;
}

void CChatOut::Finish(CChatOutLine& line, bool sent) {
  const LineSink& sink = sent ? sentSink_ : lostSink_;
  if (sink) sink(line);
  if (line.done) finished_.emplace_back(std::move(line.done), sent);
}

int CChatOut::TrySend(CChatOutLine& line) {
  Window& w = WindowOf(line);
  const std::uint64_t now = clock_ ? clock_() : 0;
  // The library's rule: a window opens with the first line after it ran out.
  if (w.count == 0 || now > w.start + kWindowMs || now < w.start) w = Window{now, 0};
  if (line.kind == ChatKind::kAnnouncement && w.count >= kLinesPerWindow - kReplyShare) return 0;
  int rc = send_(line);
  if (rc == kNotYet) {
    // Lines of others (or of an earlier window) filled it.
    w.count = kLinesPerWindow;
    return 0;
  }
  ++w.count;
  if (rc != 0) {
    if (failed_ && line.reportFailure) failed_(rc);
    Finish(line, false);
    return -1;
  }
  Finish(line, true);
  return 1;
}

void CChatOut::Send(CChatOutLine line) {
  Busy busy(*this);
  // A line overtakes waiting lines of later kinds, never those of its own
  // kind or earlier ones.
  bool behind = false;
  for (std::size_t k = 0; k <= Index(line.kind); ++k) behind = behind || !queues_[k].empty();
  if (behind) {
    Hold(std::move(line));
    FlushQueues();
    return;
  }
  if (TrySend(line) == 0) Hold(std::move(line));
}

void CChatOut::Hold(CChatOutLine line) {
  heldThisSecond_ = true;
  std::deque<CChatOutLine>& queue = queues_[Index(line.kind)];
  if (queue.size() >= kHeldLines) {
    Finish(queue.front(), false);
    queue.pop_front();
    ++droppedFull_;
  }
  queue.push_back(std::move(line));
}

void CChatOut::Flush() {
  Busy busy(*this);
  FlushQueues();
}

void CChatOut::FlushQueues() {
  if (Waiting() == 0) return;
  // Said and whispered lines have separate windows: one that is shut does
  // not hold up the other.
  for (std::deque<CChatOutLine>& queue : queues_) {
    bool sayShut = false, whisperShut = false;
    for (std::size_t i = 0; i < queue.size() && !(sayShut && whisperShut);) {
      CChatOutLine& line = queue[i];
      bool& shut = line.to != 0 ? whisperShut : sayShut;
      if (shut) {
        ++i;
      } else if (TrySend(line) != 0) {
        queue.erase(queue.begin() + static_cast<std::ptrdiff_t>(i));
      } else {
        shut = true;
        ++i;
      }
    }
  }
}

void CChatOut::Forget(std::int32_t session) {
  if (session == 0 || Waiting() == 0) return;
  Busy busy(*this);
  for (std::deque<CChatOutLine>& queue : queues_) {
    droppedLeft_ += static_cast<int>(std::erase_if(queue, [&](CChatOutLine& line) {
      if (line.about != session && line.to != session) return false;
      Finish(line, false);
      return true;
    }));
  }
}

void CChatOut::Clear() {
  Busy busy(*this);
  droppedLeft_ += static_cast<int>(Waiting());
  for (std::deque<CChatOutLine>& queue : queues_) {
    for (CChatOutLine& line : queue) Finish(line, false);
    queue.clear();
  }
}

void CChatOut::Tick() {
  Busy busy(*this);
  FlushQueues();
  if (heldThisSecond_ || Waiting() != 0) {
    heldThisSecond_ = false;
    return;
  }
  if ((droppedFull_ != 0 || droppedLeft_ != 0) && dropped_) dropped_(droppedFull_, droppedLeft_);
  droppedFull_ = droppedLeft_ = 0;
}

}  // namespace corvane
