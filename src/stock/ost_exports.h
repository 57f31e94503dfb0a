// The stock balances exports: the exchange file, the stocktaking file and the spreadsheet, from the rows shown.
#pragma once

#include "stock/ost_balances.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

namespace reports {
class PreparedReport;
}

namespace stock {

// The catalogue columns the exports need, for every listed goods item, read
// in one pass each over the catalogue, the extra codes and the groups.
struct CatalogueFacts {
  QString barcode;    // FSHKOD
  QString article;    // FSHKOD2
  QString name;       // FDESCR
  QString unit;       // FIZM
  Currency packSize;  // FKOLUP
  QString country;    // FSTRANA
  QString groupName;  // TPGROUP.FDESCR of the card's group
  QStringList extraCodes;
};
using Catalogue = QHash<int, CatalogueFacts>;
Catalogue readCatalogue(shell::Db& db, const BalanceList& list);

// The exchange file: nine fields, each ended by ";", CR LF; a line equal to
// the one before it is not written again. UTF-8 without a byte-order mark.
// Texts are carried as stock::exchangeName gives them, one record a line.
QByteArray exchangeFileText(const BalanceList& list, const Catalogue& catalogue, QChar decimalSeparator);

// The stocktaking file: eleven fields separated by ";", none after the
// last, CR LF, numbered from 1 in the list's order, read back by the
// stocktaking window. Empty on success, else the message.
QByteArray stocktakingFileText(const BalanceList& list, QChar decimalSeparator);
QString writeStocktakingFile(const QString& path, const BalanceList& list, QChar decimalSeparator);

// The spreadsheet table: the header row and one row per row shown, 11 columns,
// the last the balance without a title: the programs that load the sheet take
// it by its place.
std::vector<QStringList> spreadsheetTable(const BalanceList& list, const Catalogue& catalogue, QChar decimalSeparator);
// The table as an .xlsx, sheet "Export": the price, the tax rate and the
// balance below the title row as numbers in their columns' formats, every
// other cell text. Empty on success, else the message; the file is replaced
// only when the whole sheet is written.
QString writeSpreadsheet(const QString& path, const std::vector<QStringList>& table);

// A text file replaced whole or not at all. Empty on success, else the message.
QString writeWholeFile(const QString& path, const QByteArray& bytes);

// The print, the balances web page and the price list: the template filled
// from the rows shown (source "SQLot_ost"), "DateVibor" answered with the
// date's text. False with the message when the template cannot be filled.
// The designer gives the text it holds; otherwise the file is read.
bool prepareBalanceReport(const QString& templatePath, const BalanceList& list, const QString& dateText,
                          reports::PreparedReport* prepared, QString* error, const QString& templateText = {});

inline const QString kExportFailedText = QStringLiteral("Не корректно заданы параметры !");
inline const QString kExportedText = QStringLiteral("Выгружено в ");

}  // namespace stock
