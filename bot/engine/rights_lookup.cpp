/*
 * Answers the rights actions by reading the world's rights lists, turning the plain citizen
 * numbers in them into names and sending the filled template back in chat-sized pieces. Start
 * records one request and queues each distinct citizen of every rights list. Tick then looks up
 * one queued citizen per call under the roster's shared lookupInProgress flag, and calls
 * SendResult once none is left. SendResult rebuilds every translated list, fills %a and %s of the
 * template and splits the text with SplitForChat.
 */
#include "engine/rights_lookup.h"

#include <algorithm>
#include <cstdint>

#include "config/dict_list.h"
#include "engine/citizen_lookup.h"
#include "engine/robot.h"
#include "engine/text.h"

namespace corvane {

namespace {

// The last position before `end` where `text` may be cut after a byte
// without splitting a UTF-8 character.
std::size_t Utf8CutBefore(std::string_view text, std::size_t end) {
  while (end > 0 && end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  // Bytes of the form 10xxxxxx continue a UTF-8 character, so stepping back past them leaves end
  // on a lead byte; an end at or past the text's size is returned as it is.
  return end;
}

// The length of the front piece of `text` (longer than `limit`).
std::size_t FrontPiece(std::string_view text, std::size_t limit) {
  std::string_view front = text;
  while (front.size() > limit) {
    // The last byte is left out of the search so that a piece ending in a comma still shrinks on
    // the next round instead of repeating; "a, b, c" with limit 4 becomes "a, b," and then "a,",
    // length 2.
    std::string_view before = front.substr(0, front.size() - 1);
    std::size_t cut = before.rfind(',');
    if (cut == std::string_view::npos) cut = before.rfind(' ');
    std::size_t length = cut != std::string_view::npos ? cut + 1 : Utf8CutBefore(text, limit - 4);
    if (length == 0) length = Utf8CutBefore(text, limit - 4);
    front = front.substr(0, length);
  }
  return front.size();
}

}  // namespace

std::vector<std::string_view> RightsItems(std::string_view list) {
  std::vector<std::string_view> items;
  std::size_t start = 0;
  // Letting i reach list.size() makes the end act as one more separator, so the last item is kept:
  // "1, *  0042" gives "1", "*" and "0042".
  for (std::size_t i = 0; i <= list.size(); ++i) {
    if (i == list.size() || list[i] == ',' || IsSpace(list[i])) {
      if (i > start) items.push_back(list.substr(start, i - start));
      start = i + 1;
    }
  }
  return items;
}

std::int32_t PlainCitizenNumber(std::string_view item) {
  if (item.empty()) return 0;
  std::int64_t value = 0;
  for (char c : item) {
    if (c < '0' || c > '9') return 0;
    value = value * 10 + (c - '0');
    // The check after each digit returns 0 before the 64-bit value can overflow, since it never
    // exceeds INT32_MAX * 10 + 9.
    if (value > INT32_MAX) return 0;
  }
  return static_cast<std::int32_t>(value);
}

std::vector<std::int32_t> RightsCitizens(std::string_view list) {
  std::vector<std::int32_t> citizens;
  for (std::string_view item : RightsItems(list)) {
    const std::int32_t number = PlainCitizenNumber(item);
    // Zero, the result for tourists and for any item that is no plain number, is skipped; a
    // repeated citizen keeps only its first place.
    if (number != 0 && std::find(citizens.begin(), citizens.end(), number) == citizens.end()) {
      citizens.push_back(number);
    }
  }
  return citizens;
}

std::string TranslateRightsList(
    std::string_view list, const std::function<const std::string*(std::int32_t)>& name) {
  std::string joined;
  for (std::string_view item : RightsItems(list)) {
    if (!joined.empty()) joined += ", ";
    const std::int32_t number = PlainCitizenNumber(item);
    const std::string* found = number != 0 ? name(number) : nullptr;
    if (found) {
      joined += *found;
    } else {
      joined += item;
    }
  }
  return joined;
}

std::vector<std::string> SplitForChat(std::string_view text, std::size_t limit) {
  std::vector<std::string> pieces;
  while (!text.empty()) {
    std::size_t length = text.size() > limit ? FrontPiece(text, limit) : text.size();
    if (length == 0) length = std::min(text.size(), limit);  // never stall
    pieces.emplace_back(text.substr(0, length));
    text = TrimRight(text.substr(length));
  }
  return pieces;
}

void CRightsLookup::RegisterActions(CActionTable& table) {
  for (int i = 0; i < CWorldAttributes::kRightsCount; ++i) {
    table.Register(CWorldAttributes::RightsAction(i),
                   [this](const CActionCall& c) { return Start(c); });
  }
}

bool CRightsLookup::Start(const CActionCall& call) {
  const CDictMember& step = call.step;
  // Only one request is served at a time: another one arriving meanwhile gets the busy text (data3
  // or the default) and still counts as handled.
  if (pending_ != 0) {
    robot_.Reply(call.session, call.mode,
                 step.data3.empty() ? "%a: Sorry,  citizen lookup is busy right now." : step.data3);
    return true;
  }
  pending_ = step.action;
  const CWorldAttributes& world = robot_.WorldAttributes();
  // All lists are queued, each citizen once, because SendResult translates every list; before the
  // world's attributes are read nothing is queued and the next Tick answers with the lists of the
  // last finished lookup.
  if (world.HasBeenRead()) {
    translations_.clear();
    for (int i = 0; i < CWorldAttributes::kRightsCount; ++i) {
      for (std::int32_t number : RightsCitizens(world.Rights(i))) {
        bool queued = std::any_of(translations_.begin(), translations_.end(),
                                  [&](const Translation& t) { return t.number == number; });
        if (!queued) translations_.push_back(Translation{number, {}, false});
      }
    }
    robot_.Reply(call.session, call.mode, step.data1.empty() ? "%a: hold on" : step.data1);
  }
  template_ = step.data2.empty() ? "%a: Requested rights are given to %s" : step.data2;
  // The name is kept now because the reply goes out ticks later, when robot_.avatarName may name
  // somebody else.
  requester_ = robot_.avatarName;
  session_ = call.session;
  mode_ = call.mode;
  return true;
}

void CRightsLookup::Tick(CTick&) {
  if (pending_ == 0) return;
  if (!robot_.WorldAttributes().HasBeenRead()) {
    SendResult();
    return;
  }
  // The flag is shared with other citizen lookups: while one is in flight this tick only waits.
  if (robot_.Roster().lookupInProgress) return;
  auto next = std::find_if(translations_.begin(), translations_.end(),
                           [](const Translation& t) { return !t.done; });
  if (next != translations_.end()) {
    std::string name;
    robot_.Roster().lookupInProgress = true;
    int rc = LookUpCitizenName(next->number, name);
    robot_.Roster().lookupInProgress = false;
    // A stop inside the lookup's wait ended this lookup.
    if (pending_ == 0) return;
    // A citizen not found keeps its number, as written in the list.
    if (rc == 0) next->name = name;
    next->done = true;
    if (std::any_of(translations_.begin(), translations_.end(),
                    [](const Translation& t) { return !t.done; })) {
      return;
    }
  }
  // Also reached when nothing was queued, so a list without citizens is answered on the first
  // tick.
  SendResult();
}

void CRightsLookup::SendResult() {
  const CWorldAttributes& world = robot_.WorldAttributes();
  if (world.HasBeenRead()) {
    auto name = [this](std::int32_t number) -> const std::string* {
      auto t = std::find_if(translations_.begin(), translations_.end(), [&](const Translation& x) {
        return x.number == number && x.done && !x.name.empty();
      });
      return t != translations_.end() ? &t->name : nullptr;
    };
    for (int i = 0; i < CWorldAttributes::kRightsCount; ++i) {
      translated_[static_cast<std::size_t>(i)] = TranslateRightsList(world.Rights(i), name);
    }
  }
  // The list index is the action's distance from kBotRights, so the rights actions are read as
  // consecutive values.
  int index = pending_ - static_cast<int>(ActionKind::kBotRights);
  // One pass, so a name that holds "%s" stays as it is.
  std::string result;
  for (std::size_t i = 0; i < template_.size(); ++i) {
    if (template_[i] == '%' && i + 1 < template_.size() && (template_[i + 1] == 'a' || template_[i + 1] == 's')) {
      result += template_[i + 1] == 'a' ? requester_ : translated_[static_cast<std::size_t>(index)];
      ++i;
    } else {
      result += template_[i];
    }
  }
  pending_ = 0;
  // The late answer to somebody's request.
  CChatKindScope answering(robot_, ChatKind::kReply);
  for (const std::string& piece : SplitForChat(result)) robot_.Reply(session_, mode_, piece);
}

}  // namespace corvane
