// The two service journals: posted service documents of a period page by page with totals per payment kind,
// and the service cash rows (TKASSAU) by direction.
#pragma once

#include "services/service_lists.h"
#include "shell/keyed_cursor.h"

#include <QDate>
#include <optional>

namespace services {

struct JournalPeriod {
  QDate from;
  QDate to;
};
// Empty when the period can be listed; else what to tell the operator.
QString periodError(const JournalPeriod& period);

// The journal's rows newest first, a page at a time over a keyed cursor: no
// read of the period from its start to reach a page. Rows: FID, date, time,
// client's short name (empty without a card), sum, FKO. Throws shell::DbError.
class ServiceJournalPages {
 public:
  ServiceJournalPages(shell::Db& db, const JournalPeriod& period);
  // Rows `first`.. in the order; `first` 0 starts again, otherwise the rows
  // after the last page read.
  std::vector<ListRow> page(int first, int count);

 private:
  shell::KeyedCursor cursor_;
  std::optional<shell::CursorPosition> last_;
};

// The documents of the period, whatever their client.
int journalCount(shell::Db& db, const JournalPeriod& period);
// rg1: 0 cash (FKO 1), 1 subscription (3), 2 return (2); -1 every kind.
// None when no document of the kind lies in the period.
std::optional<Currency> journalTotal(shell::Db& db, const JournalPeriod& period, int radioItem);

// How the FKO cell is drawn; an empty text keeps the number.
struct PaymentKindLook {
  QString text;
  Qt::GlobalColor background = Qt::transparent;
  Qt::GlobalColor foreground = Qt::black;
};
PaymentKindLook paymentKindLook(int kind);

// TKASSAU rows of the period in one direction (FSUM above 0 money in, below
// 0 money out): FNUMDOC, date, time, sum, author, Z; newest first unless
// ordered by a column.
std::vector<ListRow> cashJournalRows(shell::Db& db, const JournalPeriod& period, bool incoming,
                                     const QString& orderField = {});
const QStringList& cashJournalColumns();
// Money in less money out over the period; none without rows.
std::optional<Currency> cashJournalTotal(shell::Db& db, const JournalPeriod& period);

}  // namespace services
