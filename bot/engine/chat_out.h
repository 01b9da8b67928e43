// The bot's own chat on its way out. The library lets at most 100 lines a
// second through (said and whispered lines counted apart) and refuses the
// rest with "not yet". A refused line waits here and goes out as soon as the
// library takes lines again, so a burst of greetings costs no error lines.
//
// What waits is bounded: at most kHeldLines replies and kHeldLines
// announcements (arrival and departure texts). Replies go out before
// announcements, and announcements leave kReplyShare lines of every second
// to replies, so a line said to the bot is answered within a second even in
// a flood of arrivals. When a kind is full, its oldest line is dropped. A
// waiting line about an avatar who leaves is dropped. After a second in
// which nothing had to wait, one information line tells how many lines the
// burst dropped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>

namespace corvane {

enum class ChatKind { kReply, kAnnouncement };

struct CChatOutLine {
  std::int32_t to = 0;     // the session whispered to; 0 says the line aloud
  std::int32_t about = 0;  // the avatar the line answers or greets; 0 none
  ChatKind kind = ChatKind::kReply;
  std::string text;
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

  // Milliseconds of a steady clock (the library's lv_tick).
  using Clock = std::function<std::uint64_t()>;

  CChatOut(Sender send, FailureSink failed, DropSink dropped, Clock clock)
      : send_(std::move(send)), failed_(std::move(failed)), dropped_(std::move(dropped)),
        clock_(std::move(clock)) {}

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

  std::size_t Waiting() const { return replies_.size() + announcements_.size(); }

 private:
  std::deque<CChatOutLine>& Queue(ChatKind kind) {
    return kind == ChatKind::kReply ? replies_ : announcements_;
  }
  // The lines sent in the current window of one channel, as the library
  // counts them.
  struct Window {
    std::uint64_t start = 0;
    int count = 0;
  };
  Window& WindowOf(const CChatOutLine& line) { return line.to != 0 ? whispers_ : says_; }
  // False when the line must wait: the rate limit refused it, or it is an
  // announcement and the window's rest belongs to replies.
  bool TrySend(const CChatOutLine& line);
  void Hold(CChatOutLine line);

  Sender send_;
  FailureSink failed_;
  DropSink dropped_;
  Clock clock_;
  Window says_, whispers_;
  std::deque<CChatOutLine> replies_;
  std::deque<CChatOutLine> announcements_;
  int droppedFull_ = 0;  // since the burst began
  int droppedLeft_ = 0;
  bool heldThisSecond_ = false;
};

}  // namespace corvane
