// The world settings editor: a sheet of five pages that composes one entry
// of the world settings schedule. Every group of values has a "Change ..."
// check box that decides whether the schedule applies it at all. Each page
// can start from the world's current settings, which the engine keeps in the
// shape of a schedule entry.
#pragma once

#include <QDialog>
#include <QObject>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "config/world_set_list.h"

class CEngineLink;
class CColorStatic;
class QCheckBox;
class QLineEdit;
class QSlider;
class QTabWidget;

// What "Pick Current World Settings" starts from: the world's settings and
// the schedule clock's minute (none while the bot does not run).
struct CCurrentWorldSettings {
  bool available = false;
  CWorldSetMember entry;
  std::optional<int> minute;
};

// Base of the five pages: fill from an entry, write back into one, and
// take over the world's current settings.
class CWorldSetEditPage : public QWidget {
  Q_OBJECT

 public:
  CWorldSetEditPage(CEngineLink& engine, int dialogId, QWidget* parent);
  virtual void Fill(const CWorldSetMember& entry) = 0;
  virtual void Take(CWorldSetMember& entry) const = 0;
  // Fills the page's values (the general page also its flags and time).
  virtual void Pick(const CCurrentWorldSettings& current) = 0;

 signals:
  void pickRequested();

 protected:
  CEngineLink& Engine() { return engine_; }
  // A swatch with its "Change" button; the button opens the chooser.
  CColorStatic* AddSwatch(class QGridLayout* grid, int row, const QString& label, int swatchId,
                          int buttonId, int buttonColumn = 2);
  QLineEdit* Edit(int helpId);
  QCheckBox* Check(const QString& caption, int helpId);
  // The "Pick Current World Settings" button (3), at the page's foot.
  void AddPickButton(class QBoxLayout* layout);

 private:
  CEngineLink& engine_;
};

// An opacity from 0 to 255: an edit and a slider that follow each other.
// Typing moves the slider (clamped to its range) and leaves the text as it
// is; moving the slider writes its position into the edit. It lives as a
// child of the slider.
class COpacityField : public QObject {
  Q_OBJECT

 public:
  COpacityField(QLineEdit* edit, QSlider* slider);
  void Set(int value);
  int Value() const;

 private:
  QLineEdit* edit_;
  QSlider* slider_;
};

class CWorldSetEditDlg;
class CWorldSetEditSkyDlg;
class CWorldSetEditCloudsDlg;
class CWorldSetEditWaterDlg;
class CWorldSetEditLightingDlg;

class CWorldSettingsPages : public QDialog {
  Q_OBJECT

 public:
  CWorldSettingsPages(CEngineLink& engine, const CWorldSetMember& entry, QWidget* parent = nullptr);

  // The entry as the five pages have it (OK accepts it).
  CWorldSetMember Result() const;
  QTabWidget* Tabs() const { return tabs_; }
  CWorldSetEditPage* Page(int index) const;

  // Asks the engine for the current settings and fills the page that asked,
  // or shows "Current settings are not available.".
  void PickFor(CWorldSetEditPage* page);

 private:
  CEngineLink& engine_;
  CWorldSetMember entry_;
  QTabWidget* tabs_;
  std::vector<CWorldSetEditPage*> pages_;
};
