// A read-only rich text log: lines go at the end in plain text, the newest
// line is scrolled into view, and whatever the user selected stays selected.
#pragma once

#include <QTextEdit>

class CLogView : public QTextEdit {
  Q_OBJECT

 public:
  explicit CLogView(QWidget* parent = nullptr);

  // Appends one line; a trailing line end ("\r\n" from the engine) is dropped.
  void AppendLine(QString line);
};
