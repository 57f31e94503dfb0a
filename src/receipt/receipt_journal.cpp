/*
 * Builds the SQL side of a receipts journal listing. receiptJournalSource() turns a request into a
 * table, columns, conditions and order for a cursor, while readReceiptJournalTotals() sums the
 * same "Показать" conditions, which addShowConditions() produces for both. Conditions and values
 * travel as two parallel lists bound by position, so each "?" must be added in step with its
 * value. Text codes and dates pass through codeValue() and dateOf() before they are bound. The
 * rest maps status numbers to marks, looks up names and marks an unposted document deleted in one
 * unit.
 */
#include "receipt/receipt_journal.h"

#include "shell/db.h"
#include "shell/posting_unit.h"

namespace receipt {

namespace {

// Codes are compared as long texts: a typed code longer than the column
// finds nothing instead of failing the statement.
const QString kSupplierCondition = QStringLiteral(
    "exists (select 1 from TDPRICHOD b where b.FNUMDOC = TJPRICHOD.FNUMDOC and b.FFIRM = cast(? as varchar(255)))");

// The cut to 255 characters matches the varchar(255) casts in the queries, so an overlong text
// cannot fail the cast.
QString codeValue(const QString& code) { return code.trimmed().left(255); }

// Throws instead of returning a null date, so callers can bind the result unchecked. The message
// quotes the text as typed, before trimming.
QVariant dateOf(const QString& text) {
  const QVariant date = shell::sqlDate(text.trimmed());
  if (date.isNull()) throw ReceiptJournalError(QStringLiteral("Неверная дата: \"") + text + u'"');
  return date;
}

// SQL gives null for a sum over no rows. Keeping it as nullopt separates "nothing to sum" from a
// sum of zero.
std::optional<Currency> sumOf(const QVariant& value) {
  if (!value.isValid() || value.isNull()) return std::nullopt;
  return Currency::fromVariant(value);
}

// The conditions "Показать" adds to "not deleted", in the order of its text.
void addShowConditions(const ReceiptJournalRequest& request, QStringList& conditions, QVariantList& values) {
  // Without both dates the firm, warehouse and supplier filters are skipped too, not just the date
  // condition.
  if (!hasPeriod(request)) return;
  const QVariant from = dateOf(request.from);
  const QVariant to = dateOf(request.to);
  if (request.bySupplier) {
    // The supplier's documents of the period, of every firm and warehouse.
    conditions << QStringLiteral("FDATE between ? and ?") << kSupplierCondition;
    // The first two values fill "between ? and ?", the third the "?" inside kSupplierCondition.
    values << from << to << codeValue(request.supplierCode);
    return;
  }
  // The firm goes before the dates and the warehouse after them, so the bound values run firm,
  // from, to, warehouse. Moving a condition means moving its value as well.
  if (request.byFirmAndWarehouse) {
    conditions << QStringLiteral("FPFIRM = cast(? as varchar(255))");
    values << codeValue(request.firmCode);
  }
  conditions << QStringLiteral("FDATE between ? and ?");
  values << from << to;
  if (request.byFirmAndWarehouse) {
    // No warehouse chosen lists nothing rather than every warehouse.
    conditions << QStringLiteral("FSKLAD = ?");
    // A typed null is bound when no warehouse is chosen: in SQL a comparison with null is never
    // true, so no row matches.
    values << (request.warehouseKey ? QVariant(*request.warehouseKey) : QVariant(QMetaType::fromType<int>()));
  }
}

}  // namespace

// The order is the grid's column order and must agree with the column constants of the header:
// FSUMZ stands at 3 and FREG1 at 6, counted from 0.
const QStringList& receiptJournalFields() {
  static const QStringList fields = {QStringLiteral("FNUMDOC"), QStringLiteral("FDATE"), QStringLiteral("FTIME"),
                                     QStringLiteral("FSUMZ"),   QStringLiteral("FSUMR"), QStringLiteral("FDOCKASS"),
                                     QStringLiteral("FREG1"),   QStringLiteral("FREG2")};
  return fields;
}

// Parallel to receiptJournalFields(): a title belongs to the field at the same position, so both
// lists change together.
const QStringList& receiptJournalTitles() {
  static const QStringList titles = {QStringLiteral("Номер"),
                                     QStringLiteral("Дата"),
                                     QStringLiteral("Время"),
                                     QStringLiteral("Сумма (зак)"),
                                     QStringLiteral("Сумма (розн)"),
                                     QStringLiteral("Касса"),
                                     QStringLiteral("Статус проведения"),
                                     QStringLiteral("Тип")};
  return titles;
}

const QStringList& receiptJournalRowFields() {
  // The grid fields come first, so a grid column number is also the field's position in a row. The
  // fields the grid doesn't show follow from position 8.
  static const QStringList fields =
      receiptJournalFields() + QStringList{QStringLiteral("FID"), QStringLiteral("FSKLAD"), QStringLiteral("FPFIRM")};
  return fields;
}

bool hasPeriod(const ReceiptJournalRequest& request) {
  // An empty side ends the check before either text is parsed: "abc" with an empty end date
  // returns false and does not throw.
  if (request.from.trimmed().isEmpty() || request.to.trimmed().isEmpty()) return false;
  // Both calls are made only for the exception they throw on a bad date; their results are
  // dropped.
  dateOf(request.from);
  dateOf(request.to);
  return true;
}

shell::CursorSource receiptJournalSource(const ReceiptJournalRequest& request) {
  shell::CursorSource source;
  source.table = QStringLiteral("TJPRICHOD");
  source.columns = receiptJournalRowFields();
  // The supplier's list has no FUD condition, which is why deleted documents appear in it. The
  // other branch starts from "not deleted".
  if (request.supplierList) {
    // A start date alone limits the period from below; no start date, no limit.
    if (!request.from.trimmed().isEmpty()) {
      source.conditions << QStringLiteral("FDATE >= ?");
      source.values << dateOf(request.from);
      // Nested under the start date, so an end date given alone is ignored.
      if (!request.to.trimmed().isEmpty()) {
        source.conditions << QStringLiteral("FDATE <= ?");
        source.values << dateOf(request.to);
      }
    }
    if (request.byFirmAndWarehouse) {
      source.conditions << QStringLiteral("FSKLAD = ?");
      source.values << (request.warehouseKey ? QVariant(*request.warehouseKey) : QVariant(QMetaType::fromType<int>()));
    }
    source.conditions << kSupplierCondition;
    source.values << codeValue(request.supplierCode);
  } else {
    source.conditions << QStringLiteral("FUD <> 1");
    addShowConditions(request, source.conditions, source.values);
  }
  // The field name becomes part of the SQL text and cannot be bound, so only names from the grid's
  // list are let through. Any other value leaves the order empty, which
  // ReceiptJournalModel::open() takes as newest first.
  if (receiptJournalFields().contains(request.sortField)) {
    source.order = request.sortField;
    // In Firebird an expression such as FDATE+0 sorts like the field itself but does not use the
    // field's index. The document number is text, so it takes ||'' instead of arithmetic.
    source.sortedOrder = request.sortField == QStringLiteral("FNUMDOC") ? request.sortField + QStringLiteral("||''")
                                                                        : request.sortField + QStringLiteral("+0");
  }
  return source;
}

ReceiptJournalTotals readReceiptJournalTotals(shell::Db& db, const ReceiptJournalRequest& request) {
  QStringList conditions = {QStringLiteral("FUD <> 1")};
  QVariantList values;
  // Runs before the fixed conditions below. Those carry no "?", so adding them later does not
  // disturb the order of the values.
  addShowConditions(request, conditions, values);
  // Posted purchases only, but for the supplier's listing of a period.
  if (!(hasPeriod(request) && request.bySupplier))
    conditions << QStringLiteral("FREG2 = 0") << QStringLiteral("FREG1 = 1");
  shell::PreparedQuery sums = db.execPrepared(
      QStringLiteral("select sum(FSUMZ), sum(FSUMR) from TJPRICHOD where ") + conditions.join(QStringLiteral(" and ")),
      values);
  ReceiptJournalTotals totals;
  // A sum without grouping returns one row even when nothing matches; its nulls then become
  // nullopt through sumOf().
  if (sums.next()) {
    totals.purchase = sumOf(sums.value(0));
    totals.retail = sumOf(sums.value(1));
  }
  return totals;
}

QString receiptTotalText(const std::optional<Currency>& amount) {
  return amount ? amount->rounded(2).toString() : QString();
}

// FREG1 decides first and FREG2 counts only for a posted row: (2, 3) is Deleted, (0, 3) is None,
// (1, 3) is Return. A kind without a case, such as (1, 6), is None as well.
ReceiptMark receiptMark(int freg1, int freg2) {
  if (freg1 == 2) return ReceiptMark::Deleted;
  if (freg1 != 1) return ReceiptMark::None;
  switch (freg2) {
    case 0:
      return ReceiptMark::Purchase;
    case 1:
      return ReceiptMark::WriteOff;
    case 2:
      return ReceiptMark::Assembly;
    case 3:
      return ReceiptMark::Return;
    case 4:
      return ReceiptMark::Transfer;
    case 5:
      return ReceiptMark::Posting;
    case 7:
      return ReceiptMark::TransferOut;
    default:
      return ReceiptMark::None;
  }
}

// Both transfer marks share one text, so the text cannot be mapped back to a mark; code that must
// tell them apart needs the ReceiptMark.
QString receiptMarkText(ReceiptMark mark) {
  switch (mark) {
    case ReceiptMark::Purchase:
      return QStringLiteral("Закупка");
    case ReceiptMark::WriteOff:
      return QStringLiteral("Списание");
    case ReceiptMark::Assembly:
      return QStringLiteral("Сборка");
    case ReceiptMark::Return:
      return QStringLiteral("Возврат");
    case ReceiptMark::Transfer:
    case ReceiptMark::TransferOut:
      return QStringLiteral("Перемещение");
    case ReceiptMark::Posting:
      return QStringLiteral("Оприходование");
    case ReceiptMark::Deleted:
      return QStringLiteral("Удалено.");
    case ReceiptMark::None:
      break;
  }
  return {};
}

ReceiptSupplier supplierOfDocument(shell::Db& db, const QString& number) {
  ReceiptSupplier supplier;
  shell::PreparedQuery header =
      db.execPrepared(QStringLiteral("select first 1 FFIRM from TDPRICHOD where FNUMDOC = cast(? as varchar(255))"),
                      {codeValue(number)});
  if (!header.next()) return supplier;
  supplier.code = header.value(0).toString().trimmed();
  // The code is kept even when no firm is found for it, so a result can have a code and an empty
  // name.
  if (!supplier.code.isEmpty()) supplier.name = firmName(db, supplier.code);
  return supplier;
}

QString firmName(shell::Db& db, const QString& code) {
  return db
      .scalarPrepared(QStringLiteral("select first 1 FSHORTNAME from TFIRM where FOBJECT = cast(? as varchar(255))"),
                      {codeValue(code)})
      .toString()
      .trimmed();
}

QString warehouseName(shell::Db& db, int key) {
  return db.scalarPrepared(QStringLiteral("select FDESCR from TSKLAD where FID = ?"), {key}).toString().trimmed();
}

bool deleteUnpostedReceipt(shell::Db& db, qint64 journalKey) {
  shell::PostingUnit unit(db);
  // The update tests the state and marks the row in one statement, and the affected row count
  // tells whether it was still unposted. A separate select beforehand would leave a gap in which
  // the state could change.
  const int marked =
      db.exec(QStringLiteral("update TJPRICHOD set FUD = 1, FREG1 = 2 where FID = ? and FREG1 = 0 and FUD <> 1"),
              {journalKey})
          .numRowsAffected();
  // Leaves before the commit, so a refused deletion does not touch the header or a second journal
  // row.
  if (marked == 0) return false;
  // The caller gives just the key; the number read here leads to the header and to a transfer's
  // other row.
  QSqlQuery row = db.exec(QStringLiteral("select FNUMDOC, FREG2 from TJPRICHOD where FID = ?"), {journalKey});
  shell::Db::next(row);
  const QString number = row.value(0).toString().trimmed();
  const int kind = row.value(1).toInt();
  // A transfer's two journal rows share one header: both go with it.
  if (kind == 4 || kind == 7)
    db.exec(QStringLiteral("update TJPRICHOD set FUD = 1, FREG1 = 2 where FNUMDOC = ? and FID <> ? and FREG1 = 0"),
            {number, journalKey});
  db.exec(QStringLiteral("update TDPRICHOD set FUD = 1 where FNUMDOC = ?"), {number});
  // The journal rows and the header become permanent together. A retaining commit in Firebird
  // keeps the transaction context open for further work.
  unit.commit(shell::PostingUnit::CommitMode::CommitRetaining);
  return true;
}

}  // namespace receipt
