// Tooltips for list cells that are too narrow for their text: the pointer
// resting on a cut-off cell shows the whole text; a cell that fits shows
// nothing (or its own tooltip, if it has one).
#pragma once

#include <QStyledItemDelegate>

class QAbstractItemView;

class CElidedTips : public QStyledItemDelegate {
  Q_OBJECT

 public:
  // Becomes the view's item delegate.
  explicit CElidedTips(QAbstractItemView* view);

  // The whole text when the cell shows it cut at its current width, else "".
  QString TipFor(const QModelIndex& index) const;

  bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                 const QModelIndex& index) override;

 private:
  QString TipFor(QStyleOptionViewItem option, const QModelIndex& index) const;

  QAbstractItemView* view_;
};

// Gives `view` the tooltips above.
inline CElidedTips* ShowCutTextsAsTips(QAbstractItemView* view) { return new CElidedTips(view); }
