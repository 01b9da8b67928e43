// Numbers of dialogs and controls for context help. A control carries its
// number as the property "helpId"; the page or dialog it sits in carries
// its own number as "dialogId". The help table resolves the four numbers
// that two dialogs share by the asking dialog.
#pragma once

#include <QVariant>
#include <QWidget>

namespace help {

// Dialog numbers of the pages and dialogs.
enum Dialog : int {
  kDictEntryDialog = 104,
  kMidiEntryDialog = 103,
  kDataEditDialog = 113,
  kLoginPage = 129,
  kAnnouncePage = 130,
  kDictionaryPage = 131,
  kMidiPage = 133,
  kErrorLogPage = 134,
  kUserLogPage = 135,
  kEjectionPage = 136,
  kWorldPage = 137,
  kAboutPage = 138,
  kObjectsPage = 139,
  kDataPage = 148,
  kMainWindow = 149,  // its own help request has no page
  kMidiTimingDialog = 109,
  kHelpWindow = 110,
  // The pages of the world settings editor, which all carry the button
  // "Pick Current World Settings" as control 3.
  kWorldEditGeneral = 107,
  kWorldEditSky = 149,
  kWorldEditClouds = 150,
  kWorldEditWater = 151,
  kWorldEditLighting = 152,
};

// The Login page's proxy fields share one page.
inline constexpr int kProxyGroup = 1297;

inline void SetHelpId(QWidget* widget, int control) { widget->setProperty("helpId", control); }
inline void SetDialogId(QWidget* widget, int dialog) { widget->setProperty("dialogId", dialog); }

// The control number of `widget` or its nearest numbered ancestor (0: none),
// and the dialog it belongs to.
inline int HelpIdOf(const QWidget* widget) {
  for (; widget; widget = widget->parentWidget()) {
    QVariant id = widget->property("helpId");
    if (id.isValid()) return id.toInt();
    if (widget->property("dialogId").isValid()) return 0;
  }
  return 0;
}
inline int DialogIdOf(const QWidget* widget) {
  for (; widget; widget = widget->parentWidget()) {
    QVariant id = widget->property("dialogId");
    if (id.isValid()) return id.toInt();
  }
  return 0;
}

}  // namespace help
