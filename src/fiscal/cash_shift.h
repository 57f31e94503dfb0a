// The cash-desk shift: the figures of a date, the purge of unposted sales, the Z mark, the log lines, the Z file
// and the period list.
#pragma once

#include "fiscal/cash_book.h"
#include "reports/report.h"
#include "shell/currency.h"
#include "shell/db.h"
#include "shell/db_error.h"
#include "shell/message_table.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace fiscal {

// The cash rows of one date not yet closed by a Z report (FZ other than 1).
struct ShiftFigures {
  int outflowCount = 0;  // TKASSAR rows
  Currency outflow;      // R: TKASSAR.FSUMDOC
  Currency receipt;      // P: TKASSAP.FSUMDOC
  Currency outflowCard;  // Rc: the card part of R
  Currency receiptCard;  // Pc: the card part of P
  // The newest key counted in each table: the Z mark closes these rows and
  // no later ones, so a row written while the operator confirms stays open.
  qint64 lastOutflowKey = 0;
  qint64 lastReceiptKey = 0;

  Currency revenue() const { return receipt - outflow; }
  Currency cardRevenue() const { return receiptCard - outflowCard; }
  Currency cashOutflow() const { return outflow - outflowCard; }
  Currency cashRevenue() const { return receipt + outflowCard - outflow - receiptCard; }
};

// The desk whose orders the figures and the Z mark cover: on a server the
// connection's desk (cashDesk); on a file, where one desk works, none: every
// order counts.
std::optional<QString> shiftDesk(const shell::Db& db);

// Open orders of a date that a Z report cannot place.
struct UnplacedOrders {
  int count = 0;
  Currency receipt;  // TKASSAP.FSUMDOC
  Currency outflow;  // TKASSAR.FSUMDOC
};

// Before a Z report's figures, on a server: the open orders of `date` that no
// desk owns (written before orders kept their desk) and those written under
// `formerName`, the name this desk had before desks kept an id
// (formerDeskName), become the desk's, in a transaction of its own on the
// second connection. A desk that claims them meanwhile is waited for, and
// then they are its own: each such order is counted by one Z. Returns the open
// orders of the date under another desk's former name, which it leaves as
// they are. On a file nothing is done. Throws DbError, and then claims none.
UnplacedOrders claimOrphanOrders(shell::Db& db, const QDate& date, const QString& formerName);

// What the Z report says of such orders: their count and sums, that they stay
// open and which Z counts them. Empty when there are none.
QString unplacedOrdersText(const UnplacedOrders& unplaced);

// The figures of `date`; with `buyer`, only the rows whose FPOST is that name.
// On a server, the rows the desks have committed, read on `db`'s second
// connection (Db::aside), whatever the desk's own transaction shows.
ShiftFigures shiftFigures(shell::Db& db, const QDate& date, const std::optional<QString>& buyer = std::nullopt);

// The nine lines the shift window shows, in order, label and value joined
// as the label holds them.
QStringList shiftFigureLines(const ShiftFigures& figures, const shell::MessageTable& messages);

// An amount as the shift figures show it: no trailing zeros, the system's
// decimal separator.
QString shiftNumber(Currency amount);

// The short name of the store's main buyer (the TFIRM row of the setting
// `pokup`); empty when there is none.
QString mainBuyerName(shell::Db& db, const QString& pokup);

// The discount sum of the sale lines dated `from` to `to`; empty when no
// line had a discount.
QString discountSum(shell::Db& db, const QDate& from, const QDate& to);

// Before a Z report: the unposted sales that are not deleted get their
// header marked deleted and their lines removed, and their journal rows are
// marked deleted. On a file every unposted sale, in one posting unit committed
// retaining. On a server only the sales the desk saved (shiftDesk), each in a
// transaction of its own on the second connection that waits for no lock: a
// sale held by another connection (being posted) is left as it is, and so are
// other desks' sales and those saved before sales kept their desk. Returns the
// number of sales whose lines went. Throws DbError.
int purgeUnpostedSales(shell::Db& db);

// How long a Z mark on a server waits for rows another desk holds: the
// whole wait, its attempts included, and the attempts after conflicts.
struct ZMarkWaits {
  int lockWaitSeconds = 10;
  int attempts = 6;
};

// The Z mark: FZ 1 on the receipt and outflow rows of `date` that `counted`
// took in (of the desk, shiftDesk). On a file one posting unit, committed
// retaining. On a server a transaction of its own on the second connection
// (Db::aside), which waits for another desk's locks and begins again after
// a conflict, as `waits` allow; a desk that holds a row through the whole
// wait ends it (DbError::isLockTimeout). Throws DbError, and then marks
// nothing.
void markShiftClosed(shell::Db& db, const QDate& date, const ShiftFigures& counted, const ZMarkWaits& waits = {});

// What the operator is told when the Z mark failed: what happened, what
// was kept and what to do, without the server's words (the event log takes
// those). `registerClosed`: the register's Z report ran before.
QString zNotRecordedText(const shell::DbError& error, bool registerClosed);

// The operations-log lines of the X and Z reports. The amount is the cash
// the shift leaves in the drawer (cash receipts less cash outflows).
QString xReportLogLine(const QString& user, const QDateTime& now, const ShiftFigures& figures,
                       const shell::MessageTable& messages);
QString zReportLogLine(const QString& user, const QDateTime& now, const ShiftFigures& figures,
                       const shell::MessageTable& messages);

// The proposed name of the Z text file: the moment of saving, "_за_", the
// shift date and "_Z_отчет.txt".
QString zReportFileName(const QDateTime& now, const QDate& shiftDate);

enum class ZFileResult { Written, Exists, Failed };

// Writes the Z lines and a form-feed line, each ended by CR LF, in UTF-8
// without a byte-order mark, and syncs it to the disk. A file of that name is
// never replaced (Exists). A failed write (a full disk) leaves no file and
// `error` holds the message with its reason.
ZFileResult writeZReportFile(const QString& path, const QStringList& lines, QString* error = nullptr);

// One row of the period list: a date and a user with their sum.
struct PeriodRow {
  QDate date;
  QString author;
  Currency sum;
};

// The sums of receipts or outflows per date and user between `from` and
// `to`; with `cashier`, only the users whose name holds it (its first 40
// characters).
std::vector<PeriodRow> periodList(shell::Db& db, CashDirection direction, const QDate& from, const QDate& to,
                                  const std::optional<QString>& cashier = std::nullopt);

// The period list as the templates read it: source "SQL_kassa", fields
// FDATE, FAVTOR, SUM1.
reports::DataSource periodSource(const std::vector<PeriodRow>& rows);

}  // namespace fiscal
