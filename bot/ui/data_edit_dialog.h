// The "Data Edit" dialog: one remembered value, its name and whether it is
// kept in the settings file.
#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;
class QPushButton;
class QRadioButton;

class CDataEditDlg : public QDialog {
  Q_OBJECT

 public:
  explicit CDataEditDlg(QWidget* parent = nullptr);

  void SetEntry(const QString& name, const QString& value, bool permanent);
  QString Name() const;
  QString Value() const;
  bool Permanent() const;

 private:
  QLineEdit* name_;
  QLineEdit* value_;
  QRadioButton* temporary_;
  QRadioButton* permanent_;
  QPushButton* ok_;
};
