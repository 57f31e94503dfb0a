#include "fiscal/cash_book.h"

#include "fiscal/desk_identity.h"
#include "shell/db_error.h"
#include "shell/posting_unit.h"
#include "shell/program_folder.h"

#include <optional>
#include <vector>

namespace fiscal {

namespace {

// The newest book row's balance, whatever its direction; the index on FID
// descending finds it without a pass over the book.
Currency bookBalance(shell::Db& db) {
  return Currency::fromVariant(
      db.scalarPrepared(QStringLiteral("select first 1 fitogo from tkassa order by fid desc")));
}

const QString kLockBook = QStringLiteral("update tkassa_lock set fcount = fcount + 1 where fid = 1");

// TKASSA's columns but its key and balance.
struct BookRow {
  int documentKey = 0;
  QString number;
  Currency booked;
  QDate date;
  QTime time;
  QString firmCode;
  int warehouse = 0;
  QString author;
  QString counterpartyCode;
  QString typedName;
  QString directionWord;

  QVariantList values() const {
    return {documentKey, number, booked.toVariant(), date,      time,         firmCode,
            warehouse,   author, counterpartyCode,   typedName, directionWord};
  }
};

void insertBookRow(shell::Db& db, int key, Currency balance, const BookRow& row) {
  db.execPrepared(QStringLiteral("insert into tkassa (fid, fitogo, fdocsclad, fnumdoc, fsumdoc, fdate, ftime, ffirm, "
                                 "fsclad, favtor, fpost, ffio, foborot, fud) "
                                 "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0)"),
                  QVariantList{key, balance.toVariant()} + row.values());
}

shell::DbError beyondLimit(const QString& what, Currency value) {
  return shell::DbError(QStringLiteral("%1 %2 больше допустимого %3: ничего не записано")
                            .arg(what, value.toString(), Currency::limit().toString()),
                        QString(), QString());
}

}  // namespace

namespace {
constexpr char kDeskProperty[] = "derado7re.cashDesk";
}  // namespace

void setCashDesk(shell::Db& db, const QString& desk) {
  const QString named = desk.left(kDeskWidth);
  db.setProperty(kDeskProperty, named);
  if (!db.isConnected()) return;
  // The sales the connection saves keep the desk as well (a trigger takes it
  // from the session), so that a desk's Z report purges only its own. A
  // transaction begun here ends here: this runs at every connect, also
  // inside a reconnect that is about to begin the shared transaction.
  try {
    const bool begun = !db.inTransaction();
    // The select's value is worked out when its row is fetched.
    db.scalar(QStringLiteral("select rdb$set_context('USER_SESSION', 'DERADO7RE_DESK', ?) from rdb$database"),
              {named.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(named)});
    if (begun && db.openPostingUnits() == 0) db.commit();
  } catch (const shell::DbError&) {
    // Its sales then keep no desk: no desk's Z report purges them.
  }
}

QString cashDesk(const shell::Db& db) { return db.property(kDeskProperty).toString(); }

QString deskName(int deskNumber) {
  const QString id = deskIdentity(shell::programFolder(), thisWorkplace());
  // A folder where nothing can be written keeps the desk named as before.
  return id.isEmpty() ? formerDeskName(deskNumber) : id;
}

Currency cashBalance(shell::Db& db) {
  return bookBalance(db) + Currency::fromVariant(db.scalarPrepared(
                               QStringLiteral("select coalesce(sum(cast(fdelta as numeric(18, 4))), 0) "
                                              "from tkassa_pending")));
}

WrittenCash writeCashDocument(shell::Db& db, const CashDocument& d) {
  if (!d.amount.withinLimit()) throw beyondLimit(QStringLiteral("Сумма кассового документа"), d.amount);
  shell::PostingUnit unit(db);
  // The lock row first. In a snapshot, a workstation that wrote cash since
  // this transaction began holds a newer version of it, and this update
  // fails; in a read-committed transaction it waits for that workstation,
  // and the balance read next is the one that workstation left.
  // A book row that waits takes no lock: its balance is given when it is
  // moved into the book.
  if (!d.deferBalance) db.lockRows(kLockBook, {}, QStringLiteral("кассовую книгу"));

  const bool receipt = d.direction == CashDirection::Receipt;
  WrittenCash written;
  // The book row's balance follows the newest book row; one that waits
  // counts the rows waiting before it too (its order row shows that until
  // the row is moved).
  const Currency before = d.deferBalance ? cashBalance(db) : bookBalance(db);
  const std::optional<Currency> balance = before.checkedSum(receipt ? d.amount : -d.amount);
  if (!balance) throw beyondLimit(QStringLiteral("Остаток кассы после документа на сумму"), d.amount);
  written.balance = *balance;

  const QString orderTable = receipt ? QStringLiteral("TKASSAP") : QStringLiteral("TKASSAR");
  written.orderKey = d.orderKey != 0 ? d.orderKey
                                     : static_cast<int>(db.idCounter(receipt ? QStringLiteral("GEN_TKASSAP_ID")
                                                                             : QStringLiteral("GEN_TKASSAR_ID")));
  const QString number = d.blankNumber ? QStringLiteral(" ") : QString::number(written.orderKey);
  // The writers check what is typed; a name that comes longer is cut, never left to the database's refusal.
  const QString typed = d.typedName.left(cash_width::typedName) + QLatin1Char(' ');
  const QString firmName = d.firmName.left(cash_width::names);
  const QString counterpartyName = d.counterpartyName.left(cash_width::names);
  const QString author = d.author.left(cash_width::author);
  const QString desk = cashDesk(db);
  db.execPrepared(QStringLiteral("insert into %1 (fid, fdocsclad, fnumdoc, fitogo, fsumdoc, fdate, ftime, ffirm, "
                                 "fpost, fsclad, favtor, ffio, fud, fz, fdesk) "
                                 "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 0, ?)")
                      .arg(orderTable),
                  {written.orderKey, d.documentKey, number, written.balance.toVariant(), d.amount.toVariant(), d.date,
                   d.time, firmName, counterpartyName, d.warehouse, author, typed,
                   desk.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(desk)});

  switch (d.paid) {
    case PaidDocument::None:
      break;
    case PaidDocument::Sale:
      db.execPrepared(QStringLiteral("update tdraschod set fporder = ? where fid = ?"),
                      {written.orderKey, d.documentKey});
      db.execPrepared(QStringLiteral("update tjraschod set fdockass = ? where fnumdoc = ?"),
                      {written.orderKey, QString::number(d.documentKey)});
      break;
    case PaidDocument::Purchase:
      db.execPrepared(QStringLiteral("update tdprichod set frorder = ? where fid = ?"),
                      {written.orderKey, d.documentKey});
      db.execPrepared(QStringLiteral("update tjprichod set fdockass = ? where fnumdoc = ?"),
                      {written.orderKey, QString::number(d.documentKey)});
      break;
  }

  BookRow row;
  row.documentKey = d.documentKey;
  row.number = QString::number(written.orderKey);
  row.booked = d.negativeInBook ? -d.amount : d.amount;
  row.date = d.date;
  row.time = d.time;
  row.firmCode = d.firmCode;
  row.warehouse = d.warehouse;
  row.author = author;
  row.counterpartyCode = d.counterpartyCode;
  row.typedName = typed;
  row.directionWord = d.directionWord;
  if (d.deferBalance) {
    db.execPrepared(QStringLiteral("insert into tkassa_pending (fid, forder, freceipt, fdelta, fdocsclad, fnumdoc, "
                                   "fsumdoc, fdate, ftime, ffirm, fsclad, favtor, fpost, ffio, foborot) "
                                   "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                    QVariantList{static_cast<int>(db.idCounter(QStringLiteral("GEN_TKASSA_PENDING_ID"))),
                                 written.orderKey, receipt ? 1 : 0, (receipt ? d.amount : -d.amount).toVariant()} +
                        row.values());
  } else {
    written.bookKey = static_cast<int>(db.idCounter(QStringLiteral("GEN_TKASSA_ID")));
    insertBookRow(db, written.bookKey, written.balance, row);
  }

  if (d.card || d.cashMarked)
    db.execPrepared(QStringLiteral("update %1 set fbeznal = ? where fid = ?").arg(orderTable),
                    {d.card ? 1 : 0, written.orderKey});
  unit.commit(shell::PostingUnit::CommitMode::CommitRetaining);
  return written;
}

namespace {

// The rows waiting, moved into the book in the open unit under the book's
// lock (the caller took it). Returns how many.
int moveWaitingRows(shell::Db& db) {
  struct Waiting {
    int key = 0;
    int order = 0;
    bool receipt = false;
    Currency delta;
    BookRow row;
  };
  std::vector<Waiting> rows;
  {
    // Read whole before writing: the book's statements run in between.
    shell::PreparedQuery query = db.execPrepared(
        QStringLiteral("select fid, forder, freceipt, fdelta, fdocsclad, fnumdoc, fsumdoc, fdate, ftime, ffirm, "
                       "fsclad, favtor, fpost, ffio, foborot from tkassa_pending order by fid"));
    while (query.next()) {
      Waiting w;
      w.key = query.value(0).toInt();
      w.order = query.value(1).toInt();
      w.receipt = query.value(2).toInt() == 1;
      w.delta = Currency::fromVariant(query.value(3));
      w.row.documentKey = query.value(4).toInt();
      w.row.number = query.value(5).toString();
      w.row.booked = Currency::fromVariant(query.value(6));
      w.row.date = query.value(7).toDate();
      w.row.time = query.value(8).toTime();
      w.row.firmCode = query.value(9).toString();
      w.row.warehouse = query.value(10).toInt();
      w.row.author = query.value(11).toString();
      w.row.counterpartyCode = query.value(12).toString();
      w.row.typedName = query.value(13).toString();
      w.row.directionWord = query.value(14).toString();
      rows.push_back(std::move(w));
    }
  }
  Currency balance = bookBalance(db);
  for (const Waiting& w : rows) {
    const std::optional<Currency> next = balance.checkedSum(w.delta);
    if (!next) throw beyondLimit(QStringLiteral("Остаток кассы после документа на сумму"), w.delta);
    balance = *next;
    insertBookRow(db, static_cast<int>(db.idCounter(QStringLiteral("GEN_TKASSA_ID"))), balance, w.row);
    db.execPrepared(QStringLiteral("update %1 set fitogo = ? where fid = ?")
                        .arg(w.receipt ? QStringLiteral("tkassap") : QStringLiteral("tkassar")),
                    {balance.toVariant(), w.order});
    db.execPrepared(QStringLiteral("delete from tkassa_pending where fid = ?"), {w.key});
  }
  return static_cast<int>(rows.size());
}

bool rowsWaiting(shell::Db& db) {
  return db.scalarPrepared(QStringLiteral("select first 1 1 from tkassa_pending")).isValid();
}

// The mover's mark: the book lock's second row, made by its first mover.
// One desk at a time moves the waiting rows; a desk that finds the mark
// held leaves its row to that desk, which looks for waiting rows again once
// its move is committed and the mark let go, and so finds every row
// committed while it moved. So the desks do not queue at the book's lock,
// one synchronous commit each, to move a row apiece.
const QString kMoverMark =
    QStringLiteral("update or insert into tkassa_lock (fid, fcount) values (2, 0) matching (fid)");

// How many moves a desk makes in a row before it leaves what comes after
// to the next desk's posting: the moves are its cashier's wait.
constexpr int kMovesInARow = 3;

// Takes the mover's mark on the aside connection without waiting; false
// when another desk holds it (or is making it).
bool takeMoverMark(shell::Db& aside) {
  aside.beginReadCommitted(0);
  try {
    aside.execPrepared(kMoverMark);
    return true;
  } catch (const shell::DbError& error) {
    if (aside.inTransaction()) aside.rollback();
    const QString server = error.serverMessage();
    if (error.isUpdateConflict() || server.contains(QStringLiteral("lock conflict"), Qt::CaseInsensitive) ||
        server.contains(QStringLiteral("UNIQUE KEY"), Qt::CaseInsensitive))
      return false;
    throw;
  }
}

}  // namespace

int settleCashBook(shell::Db& db) {
  // Most calls find nothing waiting, and then take no lock.
  if (!rowsWaiting(db)) return 0;
  shell::PostingUnit unit(db);
  db.lockRows(kLockBook, {}, QStringLiteral("кассовую книгу"));
  const int moved = moveWaitingRows(db);
  unit.commit(shell::PostingUnit::CommitMode::CommitRetaining);
  return moved;
}

QString settleCashBookAfterCommit(shell::Db& db) {
  shell::Db* aside = nullptr;
  try {
    // On a file no other desk moves rows; on a server the mark needs a
    // second connection, and without one the move goes as it always did.
    if (!shell::ConnectionParams::isEmbeddedHost(db.params().hostName) && rowsWaiting(db)) {
      try {
        aside = &db.aside();
      } catch (const shell::DbError&) {
        aside = nullptr;
      }
    }
    if (!aside) {
      settleCashBook(db);
      return {};
    }
    for (int move = 0; move < kMovesInARow; ++move) {
      if (move > 0 && !rowsWaiting(db)) break;
      bool marked = false;
      try {
        marked = takeMoverMark(*aside);
      } catch (const shell::DbError&) {
        // The second connection failed: the rows move as they always did.
        settleCashBook(db);
        return {};
      }
      if (!marked) return {};
      settleCashBook(db);
      try {
        aside->commit();
      } catch (const shell::DbError&) {
        // The move is committed; the server lets a refused or lost mark go.
        return {};
      }
    }
    return {};
  } catch (const shell::DbError& error) {
    try {
      if (db.inTransaction()) db.rollback();
      if (aside && aside->inTransaction()) aside->rollback();
    } catch (const shell::DbError&) {
      // Only the book's moves are taken back either way.
    }
    return QStringLiteral("Кассовая книга не дописана: ") + error.text();
  }
}

}  // namespace fiscal
