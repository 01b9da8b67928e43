// Edits that take digits only, and the number such an edit holds.
#pragma once

#include <cstdint>

class QLineEdit;
class QWidget;

// A line edit that accepts nothing but the digits 0-9.
QLineEdit* MakeDigitsEdit(QWidget* parent);
// Restricts an existing edit to digits; returns it for chaining.
QLineEdit* DigitsOnly(QLineEdit* edit);

// The edit's number: empty is 0, a number too long for a setting is the
// largest one.
std::int32_t DigitsValue(const QLineEdit* edit);
