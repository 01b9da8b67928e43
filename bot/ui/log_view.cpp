#include "ui/log_view.h"

#include <QScrollBar>
#include <QTextCursor>

QString WithoutLineEnd(QString line) {
  while (line.endsWith('\n') || line.endsWith('\r')) line.chop(1);
  return line;
}

CLogView::CLogView(QWidget* parent) : QTextEdit(parent) {
  setReadOnly(true);
  setAcceptRichText(true);
  setLineWrapMode(QTextEdit::WidgetWidth);
  // A bot left running for weeks would otherwise fill the memory.
  document()->setMaximumBlockCount(kMaxLines);
}

void CLogView::AppendLine(QString line) {
  line = WithoutLineEnd(std::move(line));
  // Lines may carry their own breaks; the log shows them as they come.
  line.replace("\r\n", "\n");

  // Both ends of the user's cursor are kept by cursors of their own that
  // stay put when text goes in at their position and follow the document's
  // edits otherwise (the oldest lines going at the top). One cursor would
  // keep only its position: its anchor would move past the new line, and a
  // cursor at the end would come back selecting it.
  const QTextCursor user = textCursor();
  QTextCursor anchor(document());
  anchor.setPosition(user.anchor());
  anchor.setKeepPositionOnInsert(true);
  QTextCursor position(document());
  position.setPosition(user.position());
  position.setKeepPositionOnInsert(true);

  QTextCursor end(document());
  end.movePosition(QTextCursor::End);
  if (!document()->isEmpty()) end.insertBlock(QTextBlockFormat(), QTextCharFormat());
  end.insertText(line, QTextCharFormat());

  QTextCursor restored(document());
  restored.setPosition(anchor.position());
  restored.setPosition(position.position(), QTextCursor::KeepAnchor);
  setTextCursor(restored);
  // Restoring the selection scrolls to it; the new line is what counts.
  verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}
