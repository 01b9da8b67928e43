// The "MIDI Entry" dialog: one address of the midi list and its playing
// time (none: the midi "time" setting applies).
#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QRadioButton;

class CMidiEditDlg : public QDialog {
  Q_OBJECT

 public:
  explicit CMidiEditDlg(QWidget* parent = nullptr);

  // Fills the dialog; a time of 0 chooses "Use default".
  void SetEntry(const QString& url, int time);
  QString Url() const;
  // The seconds with "Specify" chosen, else 0.
  int Time() const;

 private:
  void UpdateSeconds();

  QLineEdit* url_;
  QRadioButton* useDefault_;
  QRadioButton* specify_;
  QLineEdit* seconds_;
  QLabel* secondsLabel_;
};
