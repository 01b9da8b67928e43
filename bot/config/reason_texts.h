// Texts of the platform's reason codes, as people see them in replies and
// in the error log.
#pragma once

#include <span>
#include <string>

namespace corvane {

// The reason table: rows "code;text" in table order. Some codes have
// several rows; the last one wins.
std::span<const char *const> ReasonTableRows();

// The text of a reason code: the text of the last row with that code, or the
// code in decimal when no row has it.
std::string ReasonText(int code);

}  // namespace corvane
