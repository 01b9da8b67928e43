// The "Data" page of the main window: the remembered data of the engine.
// Its buttons act on the engine's data at once; the list is fetched from
// the engine after each of them and whenever the engine reports a change.
#pragma once

#include <QIcon>
#include <QPointer>
#include <QString>
#include <string>
#include <vector>

#include "ui/settings_page.h"

class CDataEditDlg;
class QTreeWidget;
class QPushButton;

class CDataPage : public CSettingsPage {
  Q_OBJECT

 public:
  explicit CDataPage(CEngineLink& engine, QWidget* parent = nullptr);

  void Load(const CIniData& ini) override;

  // Fetches the data from the engine and shows it when it arrives.
  void Refresh();
  // The edit dialog while Add or Edit has it open, else null.
  CDataEditDlg* EditDialog() const;

  struct Row {
    std::string name;
    std::string value;
    bool permanent = false;
  };

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Show(const std::vector<Row>& rows);
  void OpenDialog(bool edit);
  void DeleteSelected();

  QTreeWidget* list_;
  QPushButton* add_;
  QPushButton* edit_;
  QPushButton* delete_;
  QPointer<CDataEditDlg> dialog_;
  // Painted once; every refill sets one of them on each row.
  QIcon temporaryIcon_;
  QIcon permanentIcon_;
};
