#include "ui/hyper_link.h"

#include <QApplication>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>

CHyperLink::CHyperLink(const QUrl& url, QWidget* parent) : QLabel(parent), url_(url) {
  setCursor(Qt::PointingHandCursor);
  setToolTip(url_.toString());
  setFocusPolicy(Qt::TabFocus);
  setTextFormat(Qt::PlainText);
  setText(url_.toString());
  QFont f = font();
  f.setUnderline(true);
  setFont(f);
  Redraw();
}

void CHyperLink::Redraw() {
  QPalette p = palette();
  p.setColor(QPalette::WindowText, visited_ ? QColor(128, 0, 128) : QColor(0, 0, 255));
  setPalette(p);
}

void CHyperLink::Open() {
  const bool ok = QDesktopServices::openUrl(url_);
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
