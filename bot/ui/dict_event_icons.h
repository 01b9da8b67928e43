// Small pictures of the dictionary's event types (16 by 16), drawn once and
// shared by the entry list and the entry editor.
#pragma once

#include <QIcon>

namespace dictui {

// The icon of an event type; an unknown type gets a plain grey square.
QIcon DictEventIcon(int event);

}  // namespace dictui
