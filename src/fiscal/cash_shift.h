// The cash-desk shift: the figures of a date, the purge of unposted sales, the Z mark, the log lines, the Z file
// and the period list.
#pragma once

#include "fiscal/cash_book.h"
#include "fiscal/fiscal_context.h"
#include "reports/report.h"
#include "shell/currency.h"
#include "shell/db.h"
#include "shell/db_error.h"
#include "shell/message_table.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace fiscal {

// The open orders of other dates that a Z takes in beside those of its own
// date (a shift that ran across midnight): the desk's open rows of other
// dates with keys up to these, the ones the Z named; 0: none of that table.
struct OtherDates {
  qint64 lastOutflowKey = 0;
  qint64 lastReceiptKey = 0;

  bool any() const { return lastOutflowKey > 0 || lastReceiptKey > 0; }
};

// The cash rows of one date not yet closed by a Z report (FZ other than 1),
// and those of other dates it takes in (others).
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
  OtherDates others;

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

// The figures of `date`, and of the other dates' open orders `others` takes
// in; with `buyer`, only the rows whose FPOST is that name. On a server, the
// rows the desks have committed, read on `db`'s second connection
// (Db::aside), whatever the desk's own transaction shows.
ShiftFigures shiftFigures(shell::Db& db, const QDate& date, const std::optional<QString>& buyer = std::nullopt,
                          const OtherDates& others = {});

// The open orders of one date.
struct DateOrders {
  QDate date;
  int receiptCount = 0;
  Currency receipt;  // TKASSAP.FSUMDOC
  int outflowCount = 0;
  Currency outflow;  // TKASSAR.FSUMDOC
};

// The desk's (shiftDesk) open orders of dates other than a Z's, per date,
// oldest first, and the newest keys among them, by which a Z takes in these
// and no order written after.
struct OtherDatesOrders {
  std::vector<DateOrders> dates;
  OtherDates keys;

  bool empty() const { return dates.empty(); }
};

// Read as the desks have committed them on a server. Throws DbError.
OtherDatesOrders openOrdersOfOtherDates(shell::Db& db, const QDate& date);

// The Z's question whether such orders are closed with the shift of `date`,
// naming them per date.
QString otherDatesQuestion(const OtherDatesOrders& orders, const QDate& date);
// The Z's line on them: counted in it (`closed`) or left open.
QString otherDatesNote(const OtherDatesOrders& orders, bool closed);

// A sale whose receipt is on paper but which is not posted: its journal row
// keeps the register's receipt number (FNUMFR) while its posting did not
// commit (FREG1 0). The cashier posts it again from the journal, and no
// second receipt prints; until then its money is in the register's Z and not
// in the database's.
struct PrintedUnpostedSale {
  qint64 journalKey = 0;
  QString number;   // FNUMDOC
  QString receipt;  // FNUMFR
  QDate date;
  Currency sum;           // FSUMR
  bool isReturn = false;  // FREG2 1
  // Its row keeps no receipt yet: the desk's pending-receipt note names it,
  // and nobody knows yet whether its receipt printed.
  bool maybe = false;
};

// The desk's such sales (shiftDesk; on a file every one; on a server without
// a desk none), oldest first; with the desk's devices, the sale its standing
// note names as well (saleNotedOnPaper). Throws DbError.
std::vector<PrintedUnpostedSale> printedUnpostedSales(shell::Db& db, const Devices* devices = nullptr);

// The Z's question: such sales named (numbers, receipts, sums), to be posted
// before the Z; going on leaves them as they are.
QString printedSalesQuestion(const std::vector<PrintedUnpostedSale>& sales);
// The Z's line on the ones it went on without.
QString printedSalesNote(const std::vector<PrintedUnpostedSale>& sales);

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
// marked deleted. Never a sale whose receipt was printed (FNUMFR not empty):
// it is to be posted, not thrown away. On a file every other unposted sale,
// in one posting unit committed retaining. On a server only the sales the
// desk saved (shiftDesk), each in a transaction of its own on the second
// connection that waits for no lock: a sale held by another connection
// (being posted) is left as it is, and so are other desks' sales and those
// saved before sales kept their desk. With the desk's devices, never the sale
// the desk's pending-receipt note names either (saleNotedOnPaper): its
// receipt may be on paper. Returns the number of sales whose lines went.
// Throws DbError.
int purgeUnpostedSales(shell::Db& db, const Devices* devices = nullptr);

// A sale of the Z's date whose receipt's end the cashier told from the tape
// (FTAPE): the register's Z may differ from the database's by it.
struct TapeWordSale {
  QString number;  // FNUMDOC
  bool isReturn = false;
  bool onTape = false;  // the cashier said its receipt was on the tape: none printed again
  bool posted = false;
  Currency sum;  // FSUMR
};
// The desk's such sales dated `date`, posted or not, oldest first. Throws
// DbError.
std::vector<TapeWordSale> tapeWordSales(shell::Db& db, const QDate& date);
// The Z's line on them; empty when none.
QString tapeWordNote(const std::vector<TapeWordSale>& sales);

// How long a Z mark on a server waits for rows another desk holds: the
// whole wait, its attempts included, and the attempts after conflicts.
struct ZMarkWaits {
  int lockWaitSeconds = 10;
  int attempts = 6;
};

// The Z mark: FZ 1 on the receipt and outflow rows of `date` and of the other
// dates (counted.others) that `counted` took in (of the desk, shiftDesk). On a file one posting unit, committed
// retaining. On a server a transaction of its own on the second connection
// (Db::aside), which waits for another desk's locks and begins again after
// a conflict, as `waits` allow; a desk that holds a row through the whole
// wait ends it (DbError::isLockTimeout). Throws DbError, and then marks
// nothing.
void markShiftClosed(shell::Db& db, const QDate& date, const ShiftFigures& counted, const ZMarkWaits& waits = {});

// The questions a Z report asks the cashier on its way, under `caption`. An
// empty hook answers "no".
struct ZQuestions {
  QString caption;
  // A question whose box has "Да" as its default.
  std::function<bool(const QString& caption, const QString& text)> ask;
  // One whose box has "Нет" as its default: going on is the exception.
  std::function<bool(const QString& caption, const QString& text)> askDefaultNo;
};

struct ZStartOptions {
  bool purgeUnposted = false;  // "Автоматически удалять не проведенные"
  // False for the figures of the main buyer alone, which no Z closes: no
  // order is claimed or offered then.
  bool closesOrders = true;
  QString formerName;  // the desk's former name (formerDeskName)
};

// What a Z report's steps before the register's Z came to.
struct ZStart {
  enum class Outcome { GoOn, Stopped, Failed };
  Outcome outcome = Outcome::GoOn;
  QString failure;                      // Failed: what the cashier is told
  std::optional<shell::DbError> error;  // Failed: for the event log
  int purged = 0;
  std::vector<PrintedUnpostedSale> printed;  // kept as they are
  UnplacedOrders unplaced;
  OtherDatesOrders otherDates;
  bool otherDatesTaken = false;
  std::vector<TapeWordSale> byCashierWord;  // of the Z's date, settled by the cashier's word on the tape

  // The other dates' orders the Z takes in (shiftFigures, markShiftClosed).
  OtherDates taken() const { return otherDatesTaken ? otherDates.keys : OtherDates{}; }
  // The lines that follow the Z's figures (in the window, its file and print).
  QStringList notes() const;
};

// A Z report's steps before the register's Z: first the desk's
// pending-receipt note is settled as a press settles it (the register's
// count, else the cashier's word on the tape, asked with `questions`); then
// the desk's sales whose receipt is or may be on paper (the row's receipt,
// or a note still standing) but which are not posted are named and the
// cashier asked to
// post them first (default "no", which stops the Z with nothing changed; going
// on leaves them as they are); with purgeUnposted the other unposted sales go
// (purgeUnpostedSales) and the shared transaction is committed retaining;
// when it closes orders, the orders no desk owns become the desk's
// (claimOrphanOrders) and the desk's open orders of other dates are named
// and offered to be closed with this shift. A database failure ends the
// steps (Failed), with what the cashier is told.
// `fiscal`: the desk's register and its note; none where the desk has no
// devices (the note is then not read).
ZStart startZ(shell::Db& db, const QDate& date, const ZStartOptions& options, const ZQuestions& questions,
              FiscalContext* fiscal = nullptr);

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
