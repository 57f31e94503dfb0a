// The cash book writer: one cash document as its order row (receipt or outflow) and its book row, with the balance.
#pragma once

#include "shell/currency.h"
#include "shell/db.h"

#include <QDate>
#include <QString>
#include <QTime>

namespace fiscal {

using shell::Currency;

enum class CashDirection { Receipt, Outflow };  // TKASSAP or TKASSAR

// The document a cash document pays, whose link columns get the order's key.
enum class PaidDocument {
  None,      // an order entered by hand
  Sale,      // TDRASCHOD.FPORDER and TJRASCHOD.FDOCKASS
  Purchase,  // TDPRICHOD.FRORDER and TJPRICHOD.FDOCKASS
};

// One cash document as its writer gathers it. Names go into the order row,
// codes into the book row.
struct CashDocument {
  CashDirection direction = CashDirection::Receipt;
  Currency amount;  // positive
  QDate date;
  QTime time;
  int documentKey = 0;          // FDOCSCLAD: the paid document's header key, 0 by hand
  int warehouse = 0;            // FSCLAD
  QString firmName;             // order row FFIRM
  QString firmCode;             // book row FFIRM
  QString counterpartyName;     // order row FPOST
  QString counterpartyCode;     // book row FPOST
  QString author;               // FAVTOR: the user name
  QString typedName;            // FFIO: as typed; written with one blank after it
  QString directionWord;        // FOBOROT: the message table's "Приход" or "Расход" of the writer
  bool card = false;            // FBEZNAL 1 on the order row after it is written
  bool cashMarked = false;      // FBEZNAL 0 for a cash payment too (else left empty)
  bool negativeInBook = false;  // a sale return books its amount negated
  bool blankNumber = false;     // the outflow window writes a single blank as the order's number
  // The book row waits in TKASSA_PENDING, without the book's lock, until
  // settleCashBook() after the caller's commit gives it its place and
  // balance; the order row gets the balance known now and the settled one
  // then. For a desk on a server whose posting began its own transaction:
  // no desk holds the book while another commits its posting.
  bool deferBalance = false;
  // The order's key when taken beforehand from GEN_TKASSAP_ID (a receipt
  // printed with its number before the book was written); 0: taken here.
  int orderKey = 0;
  PaidDocument paid = PaidDocument::None;
};

// Widths of the order rows' text columns, in characters (FFIO keeps the
// typed text and one blank after it).
namespace cash_width {
inline constexpr int FFIO = 250;
inline constexpr int typedName = FFIO - 1;
inline constexpr int names = 200;  // FFIRM and FPOST of the order row
inline constexpr int author = 80;  // FAVTOR
}  // namespace cash_width

// The desk (workplace) whose cash orders and sales a connection writes: each
// order row keeps it (FDESK), and so does each sale's journal row (taken by
// a trigger from the connection's session); on a server a desk's X and Z
// reports count and close the orders of its own desk, and its Z purges its
// own unposted sales only. The program names it on its connection at start
// and at every connect (admin::nameDesk); a connection without one writes no
// desk. The session variable DERADO7RE_DESK, which the sales' trigger reads,
// holds the id alone: the desk's readable name has a variable of its own.
void setCashDesk(shell::Db& db, const QString& desk);
QString cashDesk(const shell::Db& db);
// A desk's name: its id, made once and kept in the program folder's desk
// file (deskIdentity), so that renaming the computer or changing the desk's
// number (setting nkas, "Номер кассы") during a shift leaves its orders its
// own, and two program folders on one computer (two users of one terminal
// server) are two desks. Where the file can be neither read nor written, the
// former name: the computer's name and the number.
QString deskName(int deskNumber);
inline constexpr int kDeskWidth = 100;  // FDESK

struct WrittenCash {
  int orderKey = 0;
  int bookKey = 0;   // 0 while the book row waits (deferBalance)
  Currency balance;  // FITOGO of both rows (of the order row as written, when the book row waits)
};

// The balance of the book: FITOGO of its row with the highest key, 0 for an
// empty book, with the rows that wait for their balance added.
Currency cashBalance(shell::Db& db);

// Moves the book rows that wait for their balance into TKASSA, oldest first,
// each with its key and running balance, under the book's lock, and gives
// their order rows the same balance; commits retaining when it is the
// outermost unit. Rows of transactions not yet committed wait for their own
// desk's call. Returns how many rows it moved; throws shell::DbError, and
// then moves none.
int settleCashBook(shell::Db& db);

// settleCashBook() after a posting's commit, where a failure must not undo
// the posting: the book's moves are taken back (the rows wait for the next
// call) and the reason is returned for the event log; empty when done. On a
// server (`db` reading committed rows) one desk at a time moves: a desk that
// finds another one moving leaves its row to it, and the mover looks again
// after each move, up to three moves; rows committed after those wait for
// the next desk's posting (or the next start).
// `db`'s second connection (Db::aside) holds the mover's mark.
QString settleCashBookAfterCommit(shell::Db& db);

// Writes the order row and the book row in a posting unit of their own
// (inside the caller's, when one is open): the cash lock row first, then
// the balance from the newest book row, the rows, the links to the paid
// document and the card mark. A second workstation that wrote cash after
// this transaction began makes it fail with an update conflict (DbError),
// and nothing is written; the caller posts again in a new transaction.
// An amount or a new balance beyond Currency::limit() is refused the same
// way (a DbError saying so, nothing written); names wider than their
// columns are cut to them. Commits retaining when it is the outermost unit.
// With deferBalance it takes no lock and writes the book row to
// TKASSA_PENDING instead (see settleCashBook).
WrittenCash writeCashDocument(shell::Db& db, const CashDocument& document);

}  // namespace fiscal
