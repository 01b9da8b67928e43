#include "engine/announcer.h"

#include "engine/robot.h"
#include "engine/text.h"

namespace corvane {

void CAnnouncer::OnAvatarWelcome(CUserEntry& avatar) {
  if (robot_.UnannouncedBot()) return;
  Announce(robot_.Ini().arrivalMsg.Get(), avatar.session, true);
}

void CAnnouncer::OnAvatarDelete(const CUserEntry* avatar, std::int32_t session) {
  // Turned away as it arrived: never welcomed, so no farewell either.
  if (robot_.UnannouncedBot() || (avatar && avatar->turnedAway)) return;
  Announce(robot_.Ini().departureMsg.Get(), session, false);
}

void CAnnouncer::Announce(std::string_view text, std::int32_t session, bool mayWhisper) {
  text = TrimLeft(text);
  if (text.empty()) return;
  // Announcements give way to replies under the chat rate limit.
  CChatKindScope kind(robot_, ChatKind::kAnnouncement);
  if (robot_.Ini().whisperToOwner) {
    robot_.Reply(0, kModeReport, text);
  } else if (mayWhisper && robot_.Ini().whisperAnc) {
    robot_.Reply(session, kModeWhisper, text);
  } else {
    // A greeting is about the newcomer; a farewell about nobody in sight.
    robot_.AnnounceAloud(text, mayWhisper ? session : 0);
  }
}

}  // namespace corvane
