/*
 * Item delegate that shows a cell's whole text as a tooltip only when that text is wider than the
 * room the style gives it. The public TipFor builds a style option from the view itself; helpEvent
 * passes the option Qt hands it. Both end in the private TipFor, which measures the widest line.
 */
#include "ui/elided_tips.h"

#include <QAbstractItemView>
#include <algorithm>
#include <QApplication>
#include <QHelpEvent>
#include <QStyle>
#include <QToolTip>

CElidedTips::CElidedTips(QAbstractItemView* view) : QStyledItemDelegate(view), view_(view) {
  view->setItemDelegate(this);
}

QString CElidedTips::TipFor(const QModelIndex& index) const {
  QStyleOptionViewItem option;
  option.initFrom(view_->viewport());
  option.rect = view_->visualRect(index);
  option.font = view_->font();
  option.fontMetrics = QFontMetrics(option.font);
  option.features |= QStyleOptionViewItem::HasDisplay;
  return TipFor(option, index);
}

QString CElidedTips::TipFor(QStyleOptionViewItem option, const QModelIndex& index) const {
  if (!index.isValid()) return {};
  initStyleOption(&option, index);
  if (option.text.isEmpty()) return {};
  QStyle* style = option.widget ? option.widget->style() : QApplication::style();
  const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &option, option.widget);
  // The style draws the text inside a margin on either side.
  const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, option.widget) + 1;
  int widest = 0;
  for (const QString& line : option.text.split('\n')) {
    widest = std::max(widest, option.fontMetrics.horizontalAdvance(line));
  }
  // A 120 px line in a 130 px rect with a 3 px margin fits (120 <= 124); a 126 px line gets the
  // tip.
  if (widest <= textRect.width() - 2 * margin) return {};
  return option.text;
}

bool CElidedTips::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                            const QStyleOptionViewItem& option, const QModelIndex& index) {
  // A cell with its own tooltip is left to the base delegate.
  if (event && event->type() == QEvent::ToolTip &&
      index.data(Qt::ToolTipRole).toString().isEmpty()) {
    const QString tip = TipFor(option, index);
    if (!tip.isEmpty()) {
      QToolTip::showText(event->globalPos(), tip, view->viewport(), view->visualRect(index));
      return true;
    }
    // Handling the event with no tip hides any earlier tooltip instead of letting the base class
    // show one.
    QToolTip::hideText();
    event->ignore();
    return true;
  }
  return QStyledItemDelegate::helpEvent(event, view, option, index);
}
