// The "Announcements" page of the main window: the texts the bot says when
// avatars come and go or are ejected, the warning rules and the length of
// an ejection.
#pragma once

#include <QString>

#include "ui/settings_page.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QSlider;

class CAnnouncePage : public CSettingsPage {
  Q_OBJECT

 public:
  explicit CAnnouncePage(CEngineLink& engine, QWidget* parent = nullptr);

  void Load(const CIniData& ini) override;
  std::function<void(corvane::CRobot&)> Store(bool apply) override;

  // The ejection length's slider: positions 1 to 11, each a number of
  // seconds with its text.
  static constexpr int kLengthPositions = 11;
  static int LengthSeconds(int position);
  static QString LengthText(int position);
  // The highest position whose seconds do not exceed `seconds` (at least 1).
  static int LengthPosition(int seconds);

 private:
  QLineEdit* arrivalMsg_;
  QLineEdit* departureMsg_;
  QLineEdit* ejectMsg_;
  QLineEdit* ejectWarning_;
  QLineEdit* numberWarn_;
  QLineEdit* clearWarn_;
  QCheckBox* protBots_;
  QCheckBox* protPs_;
  QCheckBox* announceBots_;
  QCheckBox* rememberNames_;
  QCheckBox* whisperAnc_;
  QCheckBox* whisperToOwner_;
  QCheckBox* noWarnings_;
  QCheckBox* notifyWarn_;
  QCheckBox* reportWhisper_;
  QCheckBox* faceSpeaker_;
  QSlider* length_;
  QLabel* lengthText_;
  // The stored length and the position it gave: closing the window without
  // moving the slider keeps a length between two positions as it is.
  int loadedLength_ = 60;
  int loadedPosition_ = 2;
};
