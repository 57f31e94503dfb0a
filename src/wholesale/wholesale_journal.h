// The wholesale journal's data: a period's documents or repricing entries, their sums and status marks, deleting an
// unposted entry, and reading an entry back into the window.
#pragma once

#include "shell/currency.h"
#include "shell/keyed_cursor.h"
#include "wholesale/wholesale_document.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QTime>
#include <optional>

namespace shell {
class Db;
}

namespace wholesale {

// RadioGroup1: shipments and returns (FCODEDOC 1) or repricing entries (FCODEDOC 2).
enum class JournalKind { Documents = 0, Repricing = 1 };

struct JournalRequest {
  QDate from;  // DateEdit1
  QDate to;    // DateEdit2
  JournalKind kind = JournalKind::Documents;
  QString sortField;  // a list field: ascending by it; empty: newest first
};

// The list's fields in column order, their titles, and the fields each row
// also keeps for the page (status colours, the client, the goods list).
const QStringList& journalFields();
const QStringList& journalTitles();
const QStringList& journalRowFields();
inline constexpr int kJournalSumColumn = 3;    // "Сумма", documents only
inline constexpr int kJournalBasisColumn = 4;  // "Основание", repricing only
inline constexpr int kJournalStatusColumn = 6;

// The rows of a listing in its order. A sort field that is no list field
// falls back to newest first.
shell::CursorSource journalSource(const JournalRequest& request);

// "Отгружено" and "Возвраты:": the period's shipments and returns, posted or
// not, deleted ones left out; none for the repricing list (empty fields) and
// for a period without such rows. Throws shell::DbError.
struct JournalSums {
  std::optional<Currency> shipped;
  std::optional<Currency> returned;
};
JournalSums readJournalSums(shell::Db& db, const JournalRequest& request);

// The status cell of FREG1.
enum class JournalMark { None, Sale, Return, Repricing };
JournalMark journalMark(JournalKind kind, int freg1, int freg2);
QString journalMarkText(JournalMark mark);  // "Продажа", "Возврат", "Переоценка"; empty for None

// One journal row as stored.
struct JournalEntry {
  qint64 key = 0;
  int codeDoc = 0;
  int freg1 = 0;
  int freg2 = 0;
  int fud = 0;
  int client = 0;
  QDate date;
  QTime time;
  std::optional<Currency> sum;
  QString basis;
  QString goodsList;  // FPCN, trimmed
  QString author;
};

// The row of `key` with its posting state and deletion mark as committed
// now (read in a transaction of its own: the listing, and this desk's
// transaction, may be older than another desk's posting or deletion). None
// when the row is gone. Throws shell::DbError.
std::optional<JournalEntry> readCommittedEntry(shell::Db& db, qint64 key);

// "Удалить непроведенную": marks the entry deleted (FUD 1) only while it is
// still unposted, committed retaining; false, with nothing written, for a
// posted entry. Throws shell::DbError.
bool deleteUnpostedEntry(shell::Db& db, qint64 key);

// "Открыть операцию" for a document: the kind, basis, number, date and time,
// and the stored lines ("-" + key) with their prices and sums; the document
// is posted exactly when the entry is (FREG1 1). The client, the firm and
// warehouse rows and opt_saved stay for the caller. Throws shell::DbError.
void openDocumentEntry(shell::Db& db, const JournalEntry& entry, WholesaleDocument& document);

}  // namespace wholesale
