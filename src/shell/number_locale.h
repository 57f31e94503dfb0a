// The C library's numbers keep the point, whatever the shop's locale.
#pragma once

#include <clocale>

namespace shell {

// Qt's application object takes the C library's locale from the
// environment, and under a Russian one the C library writes and reads
// numbers with a comma: the spreadsheet library's cells among them, which
// no spreadsheet program then reads. Called once the application object
// exists; the rest of the locale (texts, character classes) stays the
// environment's, and the screens keep their own separator.
inline void keepPointInNumbers() { std::setlocale(LC_NUMERIC, "C"); }

}  // namespace shell
