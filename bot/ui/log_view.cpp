#include "ui/log_view.h"

#include <QScrollBar>
#include <QTextCursor>

CLogView::CLogView(QWidget* parent) : QTextEdit(parent) {
  setReadOnly(true);
  setAcceptRichText(true);
  setLineWrapMode(QTextEdit::WidgetWidth);
}

void CLogView::AppendLine(QString line) {
  while (line.endsWith('\n') || line.endsWith('\r')) line.chop(1);
  // Lines may carry their own breaks; the log shows them as they come.
  line.replace("\r\n", "\n");

  const QTextCursor user = textCursor();
  const int anchor = user.anchor();
  const int position = user.position();

  QTextCursor end(document());
  end.movePosition(QTextCursor::End);
  if (!document()->isEmpty()) end.insertBlock(QTextBlockFormat(), QTextCharFormat());
  end.insertText(line, QTextCharFormat());

  QTextCursor restored(document());
  restored.setPosition(anchor);
  restored.setPosition(position, QTextCursor::KeepAnchor);
  setTextCursor(restored);
  // Restoring the selection scrolls to it; the new line is what counts.
  verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}
