// What the bot sends into the world's chat is one line, whatever the
// text's source: a dictionary reply, a name, what a visitor said, a
// remembered value, an error line, a setting.
//
// Invariant: every text the engine says, whispers, reports or announces
// passes through OneChatLine before it reaches the library, so none holds
// a line break or any other control character.
#pragma once

#include <string>
#include <string_view>

namespace corvane {

// The text as one chat line: a CR LF pair, a CR, an LF, each other C0
// control (a tab too), DEL, each C1 control (NEL among them) and the line
// and paragraph separators U+2028 and U+2029 become one blank. All other
// bytes, bytes of no UTF-8 character included, stay as they are.
std::string OneChatLine(std::string_view text);

}  // namespace corvane
