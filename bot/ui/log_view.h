// A read-only rich text log: lines go at the end in plain text, the newest
// line is scrolled into view, and whatever the user selected stays selected.
// The oldest lines go once the log holds kMaxLines.
#pragma once

#include <QString>
#include <QTextEdit>

// `line` without its trailing line ends (the engine's lines end in "\r\n").
QString WithoutLineEnd(QString line);

class CLogView : public QTextEdit {
  Q_OBJECT

 public:
  static constexpr int kMaxLines = 10000;

  explicit CLogView(QWidget* parent = nullptr);

  // Appends one line; a trailing line end is dropped.
  void AppendLine(QString line);
};
