/*
 * Turns avatar arrivals, departures, chat lines and avatar clicks into dictionary events through
 * the robot's HandToDictionary, and skips an event when the robot reports an unannounced or
 * ignored bot.
 */
#include "engine/dictionary_responder.h"

#include "engine/dictionary_match.h"
#include "engine/robot.h"

namespace corvane {

void CDictionaryResponder::OnAvatarWelcome(CUserEntry& avatar) {
  if (robot_.UnannouncedBot() || robot_.IgnoredBot()) return;
  std::string name = robot_.avatarName;
  robot_.HandToDictionary(kEventArrival, name, "Avatar Entry", avatar.session, 0, true, name);
}

void CDictionaryResponder::OnAvatarDelete(const CUserEntry* avatar, std::int32_t session) {
  // An avatar turned away as it arrived never came in: it does not leave.
  if (robot_.UnannouncedBot() || robot_.IgnoredBot() || (avatar && avatar->turnedAway)) return;
  std::string name = robot_.avatarName;
  robot_.HandToDictionary(kEventDeparture, name, "Avatar Exit", session, 0, true, name);
}

bool CDictionaryResponder::OnChat(CChatLine& chat) {
  // Whispers (type 2) reach the dictionary only when respondToWhisper is set; every other chat
  // type always does.
  if (robot_.Ini().respondToWhisper || chat.type != 2) {
    robot_.HandToDictionary(kEventPhrase, chat.text, chat.text, chat.session, chat.type, false, {},
                            chat.type);
  }
  return true;
}

void CDictionaryResponder::OnAvatarClick(std::int32_t session, const std::string& clickedName) {
  // Clicks are checked against IgnoredBot only, not UnannouncedBot.
  if (robot_.IgnoredBot()) return;
  robot_.HandToDictionary(kEventAvatarClick, clickedName, "Avatar Click", session, 0, true,
                          clickedName);
}

}  // namespace corvane
