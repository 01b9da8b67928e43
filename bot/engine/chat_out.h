// The bot's own chat on its way out. The library lets at most 100 lines a
// second through (said and whispered lines counted apart) and refuses the
// rest with "not yet". A refused line waits here and goes out as soon as the
// library takes lines again, so a burst of greetings costs no error lines.
//
// Lines are of three kinds, sent in this order of precedence: keeper
// warnings (an avatar must see its warnings before it can be ejected),
// replies (answers to what somebody said, whispered or did), and
// announcements (everything the bot says of its own accord: greetings,
// farewells, keeper notices, timed lines, music). What waits is bounded: at
// most kHeldLines lines of each kind. Announcements leave kReplyShare lines
// of every second to the other kinds, so a line said to the bot is answered
// within a second even in a flood of arrivals. When a kind is full, its
// oldest line is dropped. A waiting line about an avatar who leaves is
// dropped. After a second in which nothing had to wait, one information
// line tells how many lines the burst dropped.
//
// A line may carry a `done` callback: it is told once whether the library
// took the line or it never went out (dropped, or refused for another
// reason than the rate limit). Callbacks run after the queue has finished
// its own work, so they may send lines themselves.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace corvane {

// In order of precedence.
enum class ChatKind { kWarning, kReply, kAnnouncement };
inline constexpr int kChatKindCount = 3;

struct CChatOutLine {
  std::int32_t to = 0;     // the session whispered to; 0 says the line aloud
  std::int32_t about = 0;  // the avatar the line answers or greets; 0 none
  ChatKind kind = ChatKind::kReply;
  std::string text;
  // Microseconds of a steady clock when the line it answers was heard; -1
  // when it answers no line.
  std::int64_t heardUs = -1;
  // A refusal for another reason than the rate limit goes to the failure
  // sink only when set.
  bool reportFailure = true;
  std::function<void(bool sent)> done;
};

class CChatOut {
 public:
  static constexpr std::size_t kHeldLines = 100;
  // The library's limit: lines per window of 1000 ms, said and whispered apart.
  static constexpr int kLinesPerWindow = 100;
  static constexpr std::uint64_t kWindowMs = 1000;
  static constexpr int kReplyShare = 10;

  // Hands a line to the library: its reason code (401 "not yet" holds it).
  using Sender = std::function<int(const CChatOutLine&)>;
  // A line the library refused for another reason than the rate limit.
  using FailureSink = std::function<void(int reason)>;
  // The summary of a burst that dropped lines.
  using DropSink = std::function<void(int full, int left)>;
  // Each line the library took, and each line that never went out.
  using LineSink = std::function<void(const CChatOutLine&)>;

  // Milliseconds of a steady clock (the library's lv_tick).
  using Clock = std::function<std::uint64_t()>;

  CChatOut(Sender send, FailureSink failed, DropSink dropped, Clock clock)
      : send_(std::move(send)), failed_(std::move(failed)), dropped_(std::move(dropped)),
        clock_(std::move(clock)) {}

  // Where lines are counted as they leave or are lost.
  void SetLineSinks(LineSink sent, LineSink lost) {
    sentSink_ = std::move(sent);
    lostSink_ = std::move(lost);
  }

  // Sends the line, or holds it while the rate limit refuses lines.
  void Send(CChatOutLine line);
  // Sends what waits, as far as the rate limit lets it.
  void Flush();
  // The avatar left: what waits about it is dropped.
  void Forget(std::int32_t session);
  // Nobody is in sight any more: everything waiting is dropped.
  void Clear();
  // Once a second: a burst that is over reports what it dropped.
  void Tick();

  std::size_t Waiting() const {
    return queues_[0].size() + queues_[1].size() + queues_[2].size();
  }
  std::size_t Waiting(ChatKind kind) const { return queues_[Index(kind)].size(); }

 private:
  static std::size_t Index(ChatKind kind) { return static_cast<std::size_t>(kind); }
  // The lines sent in the current window of one channel, as the library
  // counts them.
  struct Window {
    std::uint64_t start = 0;
    int count = 0;
  };
  Window& WindowOf(const CChatOutLine& line) { return line.to != 0 ? whispers_ : says_; }
  // 1 the library took it; 0 it must wait (the rate limit refused it, or it
  // is an announcement and the window's rest belongs to the other kinds);
  // -1 it was refused for good.
  int TrySend(CChatOutLine& line);
  void Hold(CChatOutLine line);
  void FlushQueues();
  // The line is finished: sent, or lost for good.
  void Finish(CChatOutLine& line, bool sent);
  // Runs the callbacks of finished lines once the outermost call is done.
  class Busy;
  void RunFinished();

  Sender send_;
  FailureSink failed_;
  DropSink dropped_;
  Clock clock_;
  LineSink sentSink_, lostSink_;
  Window says_, whispers_;
  std::deque<CChatOutLine> queues_[kChatKindCount];
  int droppedFull_ = 0;  // since the burst began
  int droppedLeft_ = 0;
  bool heldThisSecond_ = false;
  int depth_ = 0;
  std::vector<std::pair<std::function<void(bool)>, bool>> finished_;
};

}  // namespace corvane
