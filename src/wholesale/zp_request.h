// The supplier request builder's data: the assortment with its stock marks, the quantity typed, the total and the
// writing of one request into TZP.
#pragma once

#include "shell/currency.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

namespace shell {
class Db;
}

namespace wholesale {

// The order cell's marks: below the minimum, and not to be ordered.
inline constexpr QStringView kOrderMark = u"XXXX";
inline constexpr QStringView kNoOrder = u"0";

// One row of the order list, the seven columns of the window.
struct RequestRow {
  shell::Currency balance;  // FITOGO of the stock procedure
  shell::Currency minimum;  // TNOMENKL.FMINOST
  QString order;            // kOrderMark, kNoOrder or a typed quantity
  int goods = 0;            // TNOMENKL.FID
  QString name;             // TNOMENKL.FDESCR, trimmed
  QString unit;             // TNOMENKL.FIZM, trimmed
  shell::Currency cost;     // FCENAZ
  shell::Currency price;    // FCENAR
};

enum class AssortmentOrder { ByCode, ByName };

struct AssortmentRequest {
  // The supplier's code; none for the assortment of every live receipt.
  std::optional<QString> supplier;
  AssortmentOrder order = AssortmentOrder::ByName;
  QString firmCode;  // the ordering firm, for the stock procedure
  int warehouse = 0;
  QDate date;
};

// "XXXX" when the minimum exceeds the balance by 1/10000 or more, else "0".
QString orderMark(shell::Currency minimum, shell::Currency balance);

// The order list: the assortment rows in their order, each with its stock
// and its live card; rows without a stock row or a live card are left out.
// The stock and the cards are read once, not per row. Throws DbError.
std::vector<RequestRow> loadAssortment(shell::Db& db, const AssortmentRequest& request);

// What a key typed into the quantity field becomes: digits and a blank pass,
// ",", "-", "." and "=" become ","; anything else is dropped (null).
QChar quantityKey(QChar typed);

// The quantity typed for a row, checked at Enter: none, with a Russian
// reason, for a text that reads as no number ("1,2,3", "abc", too big).
std::optional<shell::Currency> readRequestQuantity(const QString& text, QString* reason = nullptr);

// True for a row whose order cell holds a typed quantity.
bool isOrdered(const RequestRow& row);

// The total at purchase prices over the ordered rows, each product cut to
// four places. None when it leaves the amounts the program keeps.
std::optional<shell::Currency> requestTotal(const std::vector<RequestRow>& rows);

struct RequestHeaderValues {
  QString firm;          // the ordering firm's FOBJECT
  QString supplier;      // the chosen supplier's FOBJECT
  bool general = false;  // "Общая заявка": FPOST is the ordering firm's own code
};

struct RequestWritten {
  qint64 number = 0;  // FNUMDOC
  int lines = 0;
};

// Writes the ordered rows as one request in one unit: every line or none.
// The request number is drawn even when no row is ordered. Throws DbError
// (nothing written) on a database failure or an amount beyond the limit.
RequestWritten writeRequest(shell::Db& db, const std::vector<RequestRow>& rows, const RequestHeaderValues& header,
                            const QDateTime& now);

}  // namespace wholesale
