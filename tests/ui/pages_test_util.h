// Helpers of the page tests: controls found by their help numbers (every
// numbered control carries one), and running a page's stored work on the
// engine.
#pragma once

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <string>

#include "engine/robot.h"
#include "ui/engine_link.h"
#include "ui/settings_page.h"
#include "ui/ui_fixture.h"

namespace ui_test {

// The control of `page` with the number `id` and the type T; null if none.
template <class T>
T* Control(QWidget* page, int id) {
  for (T* w : page->findChildren<T*>()) {
    QVariant v = w->property("helpId");
    if (v.isValid() && v.toInt() == id) return w;
  }
  return nullptr;
}

// Store(apply) of a page, run on the engine (at once before its thread).
inline void Apply(CEngineLink& link, CSettingsPage& page, bool apply = true) {
  auto work = page.Store(apply);
  if (work) link.Post(std::move(work));
}

// The engine's answer to a question, waited for on the GUI thread.
template <class R>
R Ask(CEngineLink& link, std::function<R(corvane::CRobot&)> question) {
  if (!link.ThreadStarted()) return question(link.Robot());
  QObject context;
  bool done = false;
  R result{};
  link.Query<R>(std::move(question), &context, [&](R r) {
    result = std::move(r);
    done = true;
  });
  EXPECT_TRUE(WaitFor([&] { return done; }));
  return result;
}

inline QStringList Rows(QTreeWidget* list, int column = 0) {
  QStringList rows;
  for (int i = 0; i < list->topLevelItemCount(); ++i) rows << list->topLevelItem(i)->text(column);
  return rows;
}

}  // namespace ui_test
