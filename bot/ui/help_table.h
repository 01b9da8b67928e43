// Which help page explains which control. Most control numbers are unique;
// a few are used by two dialogs, and then the asking dialog decides. A
// number without a page of its own gets the "no help" page, never the page
// of some other control.
#pragma once

#include <QString>
#include <span>

#include "ui/help_ids.h"

namespace help {

struct HelpPair {
  int control;
  const char* page;  // the resource ":/help/<page>"
};

inline constexpr const char* kNoHelpPage = "nohelp.htm";

// Every (control, page) pair of the dialogs.
std::span<const HelpPair> HelpTable();

// Makes the help pages (resources ":/help/...") available; the window calls
// it before the first help request.
void InitHelpPages();

// The page name for a help request of `controlId` in dialog `dialogId`.
QString HelpPageFor(int dialogId, int controlId);

}  // namespace help
