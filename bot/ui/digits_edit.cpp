/*
 * Restricts line edits to the digits 0-9 and reads their number with the settings' own parser.
 */
#include "ui/digits_edit.h"

#include <QLineEdit>
#include <QRegularExpressionValidator>

#include "config/ini_base.h"

QLineEdit* MakeDigitsEdit(QWidget* parent) { return DigitsOnly(new QLineEdit(parent)); }

QLineEdit* DigitsOnly(QLineEdit* edit) {
  // Empty text matches too, so clearing an edit stays allowed.
  edit->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), edit));
  return edit;
}

std::int32_t DigitsValue(const QLineEdit* edit) {
  return corvane::ini::ParseLeadingInt(edit->text().toStdString());
}
