// Amounts in Russian words (Sum_Propisyu), and a document sum in figures and in words.
#pragma once

#include "shell/currency.h"

#include <QString>
#include <QtGlobal>

namespace shell {
class MessageTable;
}

namespace reports {

// The page of the message table that holds the number words, so that a
// replaced messages file rewords the amounts too.
constexpr int kPrintformPage = 24;

// Brings an amount text "rubles-kopecks" into its fixed form (ruble digits,
// a hyphen, two kopeck digits) and reads it: at most 18 ruble digits, the
// last nine in `low`, those before in `high`. Whatever cannot be read
// becomes "0-00" and zeros; nothing is reported.
void Oshibka(QString& amount, quint8& kopecks, qint32& low, qint32& high);

// The amount in Russian words, kopecks in figures: " одна тысяча двести
// тридцать четыре рубля 56 копеек". Normalises `amount` first (Oshibka) and
// leaves it so. The words come from page 24 of `messages`, read on each call.
QString Sum_Propisyu(QString& amount, const shell::MessageTable& messages);

// A document sum in figures and in words, as the money documents print it.
struct AmountTexts {
  QString sumZ;     // "1234 руб. 50 коп.", "1500 руб."
  QString sumZR;    // the outflow order's: "1234 руб. 50 коп.", "1500 руб. "
  QString sumProp;  // "Одна тысяча двести тридцать четыре рубля 50 копеек"
};

// Built from the exact amount, so the result does not depend on the
// system's decimal separator; digits past the kopecks are dropped, not
// rounded. A negative amount keeps its sign in both texts.
AmountTexts amountTexts(shell::Currency value, const shell::MessageTable& messages);

}  // namespace reports
