/*
 * An underlined, clickable label. Open sends qrc addresses under /help/ to CHelpWnd::ShowPage and
 * every other address to QDesktopServices. On success it marks the link visited and recolours it;
 * on failure it beeps and shows a warning. Either way it emits opened with the result.
 */
#include "ui/hyper_link.h"

#include <QApplication>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>

#include "ui/help_window.h"

// Delegates to the other constructor, with the address's own text as the caption.
CHyperLink::CHyperLink(const QUrl& url, QWidget* parent) : CHyperLink(url, url.toString(), parent) {}

CHyperLink::CHyperLink(const QUrl& url, const QString& text, QWidget* parent)
    : QLabel(parent), url_(url) {
  setCursor(Qt::PointingHandCursor);
  setToolTip(url_.toString());
  // Tab focus lets the keyboard reach the link, so that keyPressEvent can open it with Space.
  setFocusPolicy(Qt::TabFocus);
  setTextFormat(Qt::PlainText);
  setText(text);
  QFont f = font();
  f.setUnderline(true);
  setFont(f);
  Redraw();
}

void CHyperLink::Redraw() {
  QPalette p = palette();
  // Purple once visited, blue before. The constructor calls this, so the colour is right from the
  // start.
  p.setColor(QPalette::WindowText, visited_ ? QColor(128, 0, 128) : QColor(0, 0, 255));
  setPalette(p);
}

void CHyperLink::Open() {
  // The system knows nothing of the program's own resources.
  const bool ok = url_.scheme() == "qrc" && url_.path().startsWith("/help/")
                      ? CHelpWnd::ShowPage(url_.fileName(), window()) != nullptr
                      : QDesktopServices::openUrl(url_);
  if (ok) {
    visited_ = true;
    Redraw();
  } else {
    QApplication::beep();
    // No nested loop: the warning stays open beside the window.
    auto* box = new QMessageBox(QMessageBox::Warning, "Corvane",
                                "Can't open link:\n\nThere is no application associated\nwith the given "
                                "filename extension.",
                                QMessageBox::Ok, window());
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    box->show();
  }
  emit opened(ok);
}

void CHyperLink::mouseReleaseEvent(QMouseEvent* event) {
  // Opens only when the left button is released inside the label, so pressing and then dragging
  // away cancels.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    Open();
    return;
  }
  QLabel::mouseReleaseEvent(event);
}

void CHyperLink::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Space) {
    Open();
    return;
  }
  QLabel::keyPressEvent(event);
}
