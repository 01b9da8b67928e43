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

  // A copy of the cursor follows the document's edits, including the
  // oldest lines going at the top; it stays put at the end, where the new
  // line goes.
  QTextCursor user = textCursor();
  user.setKeepPositionOnInsert(true);

  QTextCursor end(document());
  end.movePosition(QTextCursor::End);
  if (!document()->isEmpty()) end.insertBlock(QTextBlockFormat(), QTextCharFormat());
  end.insertText(line, QTextCharFormat());

  user.setKeepPositionOnInsert(false);
  setTextCursor(user);
  // Restoring the selection scrolls to it; the new line is what counts.
  verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}
