// Short ways to write values in tests: an amount from its text, a text for GoogleTest's messages.
#pragma once

#include "shell/currency.h"

#include <QString>
#include <string>

// An amount written as text in a test ("12.5"); the text is always a valid amount.
inline shell::Currency money(const char* text) { return *shell::Currency::parse(QString::fromLatin1(text)); }

// A text as GoogleTest shows it.
inline std::string text(const QString& s) { return s.toStdString(); }
