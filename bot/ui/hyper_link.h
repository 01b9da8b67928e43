// A link in a page: the address (or a text standing for it) drawn underlined
// in blue (purple once it was opened), a hand cursor and the address as
// tooltip. A click hands the address to the system; when that fails a
// warning tells why. Addresses of the help pages inside the program
// ("qrc:/help/...") open in the program's help window.
#pragma once

#include <QLabel>
#include <QUrl>

class CHyperLink : public QLabel {
  Q_OBJECT

 public:
  CHyperLink(const QUrl& url, QWidget* parent = nullptr);
  CHyperLink(const QUrl& url, const QString& text, QWidget* parent = nullptr);

  const QUrl& Url() const { return url_; }
  bool Visited() const { return visited_; }
  // Opens the address as a click does.
  void Open();

 signals:
  void opened(bool ok);

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Redraw();
  QUrl url_;
  bool visited_ = false;
};
