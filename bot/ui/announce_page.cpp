/*
 * Builds the Announcements page and moves its values between the settings data and the engine.
 * Load copies settings into the widgets. Store reads the widgets at once and returns a closure
 * that later writes the values into the robot's settings, so the closure never reads a widget.
 * User edits, clicks and slider actions call MarkChanged. The ejection length uses an eleven-step
 * slider, and the exact stored seconds are kept aside so that a length between two steps survives
 * a store when the slider is not moved.
 */
#include "ui/announce_page.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QVBoxLayout>
#include <algorithm>
#include <array>

#include "engine/robot.h"
#include "ui/digits_edit.h"
#include "ui/engine_link.h"

namespace {

// One slider position: its length in seconds and the text shown beside the slider.
struct LengthStep {
  int seconds;
  const char* text;
};

// Indexed by slider position minus one. The seconds rise from step to step, so the scan in
// LengthPosition ends on the largest step that does not exceed a length.
constexpr std::array<LengthStep, CAnnouncePage::kLengthPositions> kLengthSteps{{
    {1, "1 second"},
    {60, "1 minute"},
    {300, "5 minutes"},
    {600, "10 minutes"},
    {1800, "30 minutes"},
    {3600, "1 hour"},
    {18000, "5 hours"},
    {43200, "12 hours"},
    {86400, "1 day"},
    {604800, "1 week"},
    {2419200, "4 weeks"},
}};

}  // namespace

int CAnnouncePage::LengthSeconds(int position) {
  // Out-of-range positions are clamped, so 0 reads as 1 second and 12 as 4 weeks, and the table is
  // never indexed outside its 11 entries.
  position = std::clamp(position, 1, kLengthPositions);
  return kLengthSteps[position - 1].seconds;
}

QString CAnnouncePage::LengthText(int position) {
  position = std::clamp(position, 1, kLengthPositions);
  return kLengthSteps[position - 1].text;
}

int CAnnouncePage::LengthPosition(int seconds) {
  int position = 1;
  // Keeps the last step that fits: 4000 seconds passes 1 hour (3600) but not 5 hours (18000),
  // giving position 6. Anything under 1 second, including 0 or a negative length, stays at
  // position 1.
  for (int p = 1; p <= kLengthPositions; ++p) {
    if (kLengthSteps[p - 1].seconds <= seconds) position = p;
  }
  return position;
}

CAnnouncePage::CAnnouncePage(CEngineLink& engine, QWidget* parent)
    : CSettingsPage(engine, help::kAnnouncePage, "Announcements", parent) {
  auto* grid = new QGridLayout;
  int row = 0;
  // Puts a caption in column 0 and the edit across columns 1 to 3 of the current row, then
  // advances the shared row counter, so the order of the calls below is the order of the rows.
  auto addEdit = [&](int id, const char* caption, QLineEdit* edit) {
    help::SetHelpId(edit, id);
    grid->addWidget(new QLabel(caption, this), row, 0);
    grid->addWidget(edit, row, 1, 1, 3);
    ++row;
    // textEdited, unlike textChanged, is not emitted by setText, so Load can fill the edits
    // without marking the page changed.
    connect(edit, &QLineEdit::textEdited, this, &CAnnouncePage::MarkChanged);
    return edit;
  };
  arrivalMsg_ = addEdit(1017, "Arrival Message", new QLineEdit(this));
  departureMsg_ = addEdit(1018, "Departure Message", new QLineEdit(this));
  ejectMsg_ = addEdit(1019, "Default Eject Message", new QLineEdit(this));
  ejectWarning_ = addEdit(1023, "Eject Warning Message", new QLineEdit(this));

  // clicked is emitted only for user clicks and not for setChecked, so loading the boxes does not
  // mark the page changed.
  auto check = [&](int id, const char* caption) {
    auto* box = new QCheckBox(caption, this);
    help::SetHelpId(box, id);
    connect(box, &QCheckBox::clicked, this, &CAnnouncePage::MarkChanged);
    return box;
  };
  protBots_ = check(1016, "Protect Bots");
  protPs_ = check(1015, "Protect PS");
  announceBots_ = check(1014, "Announce Bots");
  rememberNames_ = check(1230, "Remember Names");
  whisperAnc_ = check(1021, "Whisper Arrival Message");
  whisperToOwner_ = check(1022, "Whisper All Announcements to Owner (s)");
  noWarnings_ = check(1103, "Do not warn, eject immediately");
  notifyWarn_ = check(1104, "Notify Owner if Nearby");
  reportWhisper_ = check(1200, "Report All Incoming Whispers to Owner(s)");
  faceSpeaker_ = check(1223, "Face Speaker");

  numberWarn_ = MakeDigitsEdit(this);
  help::SetHelpId(numberWarn_, 1024);
  connect(numberWarn_, &QLineEdit::textEdited, this, &CAnnouncePage::MarkChanged);
  clearWarn_ = MakeDigitsEdit(this);
  help::SetHelpId(clearWarn_, 1105);
  connect(clearWarn_, &QLineEdit::textEdited, this, &CAnnouncePage::MarkChanged);
  auto* warnRow = new QHBoxLayout;
  warnRow->addWidget(new QLabel("Number of Warnings", this));
  warnRow->addWidget(numberWarn_);
  warnRow->addSpacing(12);
  warnRow->addWidget(new QLabel("Clear Warning Counter after", this));
  warnRow->addWidget(clearWarn_);
  warnRow->addWidget(new QLabel("minutes", this));
  warnRow->addStretch();

  length_ = new QSlider(Qt::Horizontal, this);
  // Positions 1 to 11 match the table; a page step of 1 makes a click on the groove move a single
  // step.
  length_->setRange(1, kLengthPositions);
  length_->setPageStep(1);
  length_->setTickPosition(QSlider::TicksBelow);
  help::SetHelpId(length_, 1045);
  lengthText_ = new QLabel(this);
  help::SetHelpId(lengthText_, 1046);
  // valueChanged follows every change of value, including setValue from Load, so the text beside
  // the slider matches its position.
  connect(length_, &QSlider::valueChanged, this, [this](int position) {
    lengthText_->setText(LengthText(position));
  });
  // actionTriggered comes only from user actions on the slider, so dragging or clicking marks the
  // page changed while a loaded value does not.
  connect(length_, &QSlider::actionTriggered, this, [this] { MarkChanged(); });
  // Shows the defaults (position 2, one minute) until Load supplies the stored length. The text is
  // also set directly, because valueChanged fires only when the value actually changes.
  length_->setValue(loadedPosition_);
  lengthText_->setText(LengthText(loadedPosition_));
  auto* lengthRow = new QHBoxLayout;
  lengthRow->addWidget(new QLabel("Ejection length", this));
  lengthRow->addWidget(length_, 1);
  lengthRow->addWidget(lengthText_);

  auto* checks = new QGridLayout;
  QCheckBox* const order[] = {protBots_,   protPs_,     announceBots_, rememberNames_,
                              whisperAnc_, whisperToOwner_, noWarnings_, notifyWarn_,
                              reportWhisper_, faceSpeaker_};
  // Ten boxes in pairs: box i goes to row i / 2, column i % 2; the fifth box (i = 4) lands in row
  // 2, column 0.
  for (int i = 0; i < 10; ++i) checks->addWidget(order[i], i / 2, i % 2);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addWidget(new QLabel("Use %w for world name and %a for avatar name", this));
  layout->addWidget(new QLabel("To disable an announcement, use an empty message.", this));
  layout->addLayout(warnRow);
  layout->addLayout(lengthRow);
  layout->addLayout(checks);
  layout->addStretch();
}

void CAnnouncePage::Load(const CIniData& ini) {
  arrivalMsg_->setText(QString::fromStdString(ini.arrivalMsg.Get()));
  departureMsg_->setText(QString::fromStdString(ini.departureMsg.Get()));
  ejectMsg_->setText(QString::fromStdString(ini.ejectMsg.Get()));
  ejectWarning_->setText(QString::fromStdString(ini.ejectWarning.Get()));
  numberWarn_->setText(QString::number(ini.numberWarn.Get()));
  clearWarn_->setText(QString::number(ini.clearWarn.Get()));
  protBots_->setChecked(ini.protBots != 0);
  protPs_->setChecked(ini.protPs != 0);
  announceBots_->setChecked(ini.announceBots != 0);
  rememberNames_->setChecked(ini.rememberNames != 0);
  whisperAnc_->setChecked(ini.whisperAnc != 0);
  whisperToOwner_->setChecked(ini.whisperToOwner != 0);
  noWarnings_->setChecked(ini.noWarnings != 0);
  notifyWarn_->setChecked(ini.notifyWarn != 0);
  reportWhisper_->setChecked(ini.reportWhisper != 0);
  faceSpeaker_->setChecked(ini.faceSpeaker != 0);
  // Keeps the exact stored seconds beside the position they round down to: 7200 seconds shows
  // position 6 (1 hour), but loadedLength_ still holds 7200.
  loadedLength_ = ini.ejectionLength;
  loadedPosition_ = LengthPosition(loadedLength_);
  length_->setValue(loadedPosition_);
  lengthText_->setText(LengthText(loadedPosition_));
}

std::function<void(corvane::CRobot&)> CAnnouncePage::Store(bool apply) {
  int numberWarn = DigitsValue(numberWarn_);
  int clearWarn = DigitsValue(clearWarn_);
  int length = LengthSeconds(length_->value());
  // Applying forces at least 1 warning and a 3-minute clear time, writes the clamped numbers back
  // into the edits, and makes the slider's current step the new loaded length and position.
  if (apply) {
    numberWarn = std::max(numberWarn, 1);
    clearWarn = std::max(clearWarn, 3);
    numberWarn_->setText(QString::number(numberWarn));
    clearWarn_->setText(QString::number(clearWarn));
    loadedLength_ = length;
    loadedPosition_ = length_->value();
  } else if (length_->value() == loadedPosition_) {
    length = loadedLength_;
  }
  // Every value is captured by copy now, so the returned closure works only with these copies and
  // the robot's settings when it runs.
  return [apply, numberWarn, clearWarn, length,
          arrival = arrivalMsg_->text().toStdString(),
          departure = departureMsg_->text().toStdString(),
          eject = ejectMsg_->text().toStdString(),
          warning = ejectWarning_->text().toStdString(), protBots = protBots_->isChecked(),
          protPs = protPs_->isChecked(), announceBots = announceBots_->isChecked(),
          rememberNames = rememberNames_->isChecked(), whisperAnc = whisperAnc_->isChecked(),
          whisperToOwner = whisperToOwner_->isChecked(), noWarnings = noWarnings_->isChecked(),
          notifyWarn = notifyWarn_->isChecked(), reportWhisper = reportWhisper_->isChecked(),
          faceSpeaker = faceSpeaker_->isChecked()](corvane::CRobot& robot) {
    CIniData& ini = robot.Ini();
    ini.arrivalMsg.Set(arrival);
    ini.departureMsg.Set(departure);
    ini.ejectMsg.Set(eject);
    ini.ejectWarning.Set(warning);
    ini.protBots.Set(protBots);
    ini.protPs.Set(protPs);
    ini.announceBots.Set(announceBots);
    ini.ejectionLength.Set(length);
    ini.rememberNames.Set(rememberNames);
    ini.whisperAnc.Set(whisperAnc);
    ini.whisperToOwner.Set(whisperToOwner);
    ini.numberWarn.Set(numberWarn);
    ini.clearWarn.Set(clearWarn);
    ini.noWarnings.Set(noWarnings);
    ini.notifyWarn.Set(notifyWarn);
    ini.reportWhisper.Set(reportWhisper);
    ini.faceSpeaker.Set(faceSpeaker);
    // Only an applied store calls AddChange; otherwise the values are written without it.
    if (apply) ini.AddChange();
  };
}
