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

#include "engine/engine_world.h"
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

// A real lvserver on loopback with the world Beta, and an engine link whose
// settings log the bot into it. The engine's thread is not started yet, so
// the test may still act in the world alone (the library's current
// instance is one for the whole process).
class WorldLink {
 public:
  explicit WorldLink(const std::string& serverExtra)
      : server_(enginetest::ServerConfig(serverExtra)) {}

  // False when the server did not come up.
  bool Boot() {
    if (!server_.Start()) return false;
    WriteFile(dir_.File("Corvane.ini"), "[login]\nuniverse=127.0.0.1:" +
                                            std::to_string(server_.port()) + "\nid=7\nprivpw=" +
                                            enginetest::kBotPassword +
                                            "\nname=Corvane\nlocation=Beta 0n 0w 0a 0\n");
    link_ = std::make_unique<CEngineLink>(dir_.Path());
    return true;
  }
  // Starts the engine's thread and the bot; true when the bot logged in.
  bool StartBot() {
    link_->StartThread();
    bool answered = false, started = false;
    link_->StartBot([&](bool ok) {
      started = ok;
      answered = true;
    });
    return WaitFor([&] { return answered; }) && started;
  }

  CEngineLink& Link() { return *link_; }
  lvtest::LvServerProcess& Server() { return server_; }

 private:
  lvtest::LvServerProcess server_;
  TempDir dir_;
  std::unique_ptr<CEngineLink> link_;
};

// Builds a classic object with the current instance, which waits for the
// world's answers.
inline void BuildObject(int x, int z, const char* model, const char* action) {
  for (int c : {LV_CALLBACK_OBJECT_RESULT, LV_CALLBACK_QUERY, LV_CALLBACK_CELL_RESULT}) {
    lv_instance_callback_set(c, nullptr);
  }
  lv_int_set(LV_OBJECT_TYPE, 0);
  lv_string_set(LV_OBJECT_MODEL, model);
  lv_string_set(LV_OBJECT_DESCRIPTION, "");
  lv_string_set(LV_OBJECT_ACTION, action);
  lv_int_set(LV_OBJECT_X, x);
  lv_int_set(LV_OBJECT_Y, 0);
  lv_int_set(LV_OBJECT_Z, z);
  lv_int_set(LV_OBJECT_YAW, 0);
  EXPECT_EQ(lv_object_add(), 0) << model;
}

}  // namespace ui_test
