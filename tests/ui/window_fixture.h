// The main window over a real engine link in a temporary directory, and
// ways to act on it as a user does (typing, keys, clicks).
#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QCheckBox>
#include <QTabWidget>
#include <memory>
#include <string>

#include "ui/main_window.h"
#include "ui/ui_fixture.h"

namespace ui_test {

// Replaces the edit's text by typing, so the page hears a user's edit.
inline void TypeInto(QLineEdit* edit, const QString& text) {
  edit->setFocus();
  edit->selectAll();
  QKeyEvent erase(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
  QApplication::sendEvent(edit, &erase);
  for (QChar c : text) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(edit, &press);
  }
}

inline void PressKey(QWidget* widget, int key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(widget, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
  QApplication::sendEvent(widget, &release);
}

inline void ClickAt(QWidget* widget) {
  const QPointF at(widget->width() / 2.0, widget->height() / 2.0);
  QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(widget, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(widget, &release);
}

class WindowFixture : public LinkFixture {
 protected:
  void Open(const std::string& ini = {}) {
    MakeLink(ini);
    window = std::make_unique<CCorvaneDlg>(*link);
    window->show();
  }
  void TearDown() override {
    window.reset();
    LinkFixture::TearDown();
  }

  // Runs `work` on the engine's thread and returns its result here.
  template <class R>
  R Ask(std::function<R(corvane::CRobot&)> work) {
    // Shared with the answer: one that comes after a timeout must not write
    // into this frame.
    struct Answer {
      bool done = false;
      R result{};
    };
    auto answer = std::make_shared<Answer>();
    link->Query<R>(std::move(work), window.get(), [answer](R r) {
      answer->result = std::move(r);
      answer->done = true;
    });
    EXPECT_TRUE(WaitFor([&] { return answer->done; })) << "the engine did not answer";
    return answer->result;
  }
  // Everything the engine sent before this call has arrived.
  void Barrier() {
    Ask<int>([](corvane::CRobot&) { return 0; });
  }
  std::string IniText() const { return ReadFile(dir.File("Corvane.ini")); }

  std::unique_ptr<CCorvaneDlg> window;
};

}  // namespace ui_test
