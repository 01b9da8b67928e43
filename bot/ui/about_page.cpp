/*
 * Builds the About page: a large bold title, a line with the program and library build numbers,
 * two wrapped text labels, and a two-row grid that pairs captions with the home and FAQ links made
 * in the initializer list. Each text widget gets its own help id. The page is laid out top to
 * bottom and ends with a stretch, so any extra height collects below the links.
 */
#include "ui/about_page.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "engine/placeholders.h"
#include "ui/hyper_link.h"

CAboutPage::CAboutPage(CEngineLink& engine, QWidget* parent)
    : CSettingsPage(engine, help::kAboutPage, "About", parent),
      home_(new CHyperLink(HomePage(), "Corvane: getting started (help shipped with the program)", this)),
      faq_(new CHyperLink(FaqPage(), "Questions and answers (help shipped with the program)", this)) {
  help::SetHelpId(home_, 1100);
  help::SetHelpId(faq_, 1101);

  auto* title = new QLabel("Corvane", this);
  QFont big = title->font();
  // Scales the label's own font rather than setting a fixed size, so the title stays 2.2 times the
  // normal label text; a 9-point font becomes 19.8 points.
  big.setPointSizeF(big.pointSizeF() * 2.2);
  big.setBold(true);
  title->setFont(big);

  auto* build = new QLabel(QString("This is Corvane, Build %1, compiled for LV SDK build %2.")
                               .arg(corvane::kProgramBuild)
                               .arg(corvane::kLibraryBuild),
                           this);
  help::SetHelpId(build, 1102);
  auto* credits = new QLabel(
      "A keeper for Lumivale worlds: it greets, answers, guards and plays music "
      "while the owner is away.",
      this);
  credits->setWordWrap(true);
  help::SetHelpId(credits, 1212);
  auto* thanks = new QLabel("Thanks to everybody who tested it in their worlds and sent ideas.", this);
  thanks->setWordWrap(true);
  help::SetHelpId(thanks, 1121);

  auto* links = new QGridLayout;
  links->addWidget(new QLabel("Find the Corvane Homepage at", this), 0, 0);
  links->addWidget(home_, 0, 1);
  links->addWidget(new QLabel("Read the FAQ at:", this), 1, 0);
  links->addWidget(faq_, 1, 1);
  // Stretching the empty third column keeps the captions and links packed at the left instead of
  // spread over the page width.
  links->setColumnStretch(2, 1);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(title);
  layout->addWidget(build);
  layout->addSpacing(8);
  layout->addWidget(credits);
  layout->addWidget(thanks);
  layout->addSpacing(16);
  layout->addLayout(links);
  layout->addStretch(1);
}
