// Shared routines: amounts from text, name=value lines, extra-barcode stock, the version, running a program.
#pragma once

#include "shell/currency.h"

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace shell {

class Db;

// Typed text to an amount. A point and a comma both serve as the decimal
// separator, whatever the separator setting (`mydelimitter`) says; blanks
// around the number are ignored. Empty or non-numeric text gives zero.
Currency StrtocurrMy(const QString& s, QChar mydelimitter = u'.');
// The same with a separator given by the caller (the text may hold blanks).
// `ok` tells a caller that needs to know whether the text was a number.
Currency MyStrtocurr(const QString& sep, const QString& s, bool* ok = nullptr);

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
// command line. True when the program was started.
bool RunProgramAndWait(const QString& program, const QStringList& arguments, int show = 0,
                       const QProcessEnvironment& environment = QProcessEnvironment());

}  // namespace shell
