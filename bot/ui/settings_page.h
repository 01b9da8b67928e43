// A page of the main window's sheet. It fills its controls from the
// settings once, when the window opens (before the engine's thread runs),
// keeps its working values in its controls, and hands them back as work for
// the engine's thread: Store(true) for Apply, Store(false) when the window
// closes.
#pragma once

#include <QString>
#include <QWidget>
#include <functional>

#include "ui/help_ids.h"

class CIniData;
class CEngineLink;
namespace corvane {
class CRobot;
}

class CSettingsPage : public QWidget {
  Q_OBJECT

 public:
  CSettingsPage(CEngineLink& engine, int dialogId, QString caption, QWidget* parent = nullptr);

  int DialogId() const { return dialogId_; }
  const QString& Caption() const { return caption_; }

  // Copies the settings into the controls. Pages without settings ignore it.
  virtual void Load(const CIniData& ini) {}
  // The page's values as work for the engine's thread. With `apply` (Apply
  // of the sheet) the work applies the limits, adds 1 to the settings change
  // counter and sets off what applying the page does in the engine; without
  // it (the window closing) it only copies the values. Pages that apply the
  // limits show the stored values again before returning. Empty: nothing.
  virtual std::function<void(corvane::CRobot&)> Store(bool apply) { return {}; }

  bool Changed() const { return changed_; }
  // Emits changeCleared() so that the sheet can disable Apply.
  void ClearChanged() {
    changed_ = false;
    emit changeCleared();
  }

 signals:
  // Some control changed: the sheet enables Apply.
  void changed();
  // The changed mark was cleared (applied, or taken over by a start).
  void changeCleared();

 protected:
  CEngineLink& Engine() { return engine_; }
  void MarkChanged();

 private:
  CEngineLink& engine_;
  int dialogId_;
  QString caption_;
  bool changed_ = false;
};
