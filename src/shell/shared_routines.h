// Shared routines: amounts from text (plain and checked), name=value lines, extra-barcode stock, the version, running a
// program.
#pragma once

#include "shell/currency.h"

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <optional>

namespace shell {

class Db;

// Typed text to an amount. A point and a comma both serve as the decimal
// separator, whatever the separator setting (`mydelimitter`) says; blanks
// around the number are ignored. Empty or non-numeric text gives zero.
Currency StrtocurrMy(const QString& s, QChar mydelimitter = u'.');
// The same with a separator given by the caller (the text may hold blanks).
// `ok` tells a caller that needs to know whether the text was a number.
Currency MyStrtocurr(const QString& sep, const QString& s, bool* ok = nullptr);

// What a number typed, pasted or loaded may be before it goes into a
// document or a cash order.
enum class AmountRule {
  NotNegative,  // a price, a cost, a sum: 0 and up
  Positive,     // a quantity: above 0
  Cash,         // a cash order's amount: one kopeck and up
};

// The checked reading that every quantity, price and amount from outside
// goes through: the number in `text` (blanks around it, a point or a comma)
// under `rule`. None, with the reason in `reason` quoting the text ("«abc»
// не число"), for a blank text or no number ("abc", "1e309", "inf"), digits
// beyond the fourth decimal that are not zeros (they cannot be kept), less
// than the rule allows, or more than Currency::limit().
std::optional<Currency> readAmount(const QString& text, AmountRule rule, QString* reason = nullptr);

// The text after the first "=" of a name=value line; the whole line without "=".
QString GetValNameP(const QString& s);

// Units of goods `ftovar` with the extra barcode `fshkod` on warehouse
// `fsklad`, counted as document lines: purchases − sales − other receipt
// kinds (write-offs, returns to supplier ...) + sale returns.
int count_shkods(Db& db, int ftovar, int fsklad, const QString& fshkod);

// The program's version, four numbers joined by points.
QString ReadVersion();

// Starts `program` with its arguments in the program's folder and waits until
// it ends. The arguments go as a list: no quoting, no length limit. Extra
// environment (a tool's password, say) goes through `environment`, never the
// command line. True when the program was started; `exitCode`, when given,
// gets its exit code (-1 when it crashed).
bool RunProgramAndWait(const QString& program, const QStringList& arguments, int show = 0,
                       const QProcessEnvironment& environment = QProcessEnvironment(), int* exitCode = nullptr);

}  // namespace shell
