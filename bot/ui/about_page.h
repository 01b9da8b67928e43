// The "About" page of the main window: build numbers, credits and the two
// links to the program's own pages, shipped inside it: getting started and
// the questions and answers.
#pragma once

#include <QUrl>

#include "ui/settings_page.h"

class CHyperLink;

class CAboutPage : public CSettingsPage {
  Q_OBJECT

 public:
  static QUrl HomePage() { return QUrl("qrc:/help/corvane.htm"); }
  static QUrl FaqPage() { return QUrl("qrc:/help/faq.htm"); }

  explicit CAboutPage(CEngineLink& engine, QWidget* parent = nullptr);

  CHyperLink* HomeLink() const { return home_; }
  CHyperLink* FaqLink() const { return faq_; }

 private:
  CHyperLink* home_;
  CHyperLink* faq_;
};
