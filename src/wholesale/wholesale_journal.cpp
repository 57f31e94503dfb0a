/*
 * Reads and changes the journal table TJOPT. journalSource describes a period's listing for a
 * cursor and readJournalSums totals the same period, so their filters on date, deletion mark and
 * document code have to agree. For a single entry, readCommittedEntry fetches the row,
 * openDocumentEntry copies it with its stored lines into the document, and deleteUnpostedEntry
 * marks it deleted. The field lists fix the column order that the listing's readers rely on.
 */
#include "wholesale/wholesale_journal.h"

#include "shell/committed_read.h"
#include "shell/db.h"
#include "shell/posting_unit.h"

namespace wholesale {

namespace {

int codeDocOf(JournalKind kind) { return kind == JournalKind::Repricing ? 2 : 1; }

// Keeps "no value" apart from a sum of zero, so an SQL null becomes an empty optional.
std::optional<Currency> sumOf(const QVariant& value) {
  if (!value.isValid() || value.isNull()) return std::nullopt;
  return Currency::fromVariant(value);
}

}  // namespace

const QStringList& journalFields() {
  static const QStringList fields = {QStringLiteral("FID"),   QStringLiteral("FDATE"), QStringLiteral("FTIME"),
                                     QStringLiteral("FSUMO"), QStringLiteral("FOSN"),  QStringLiteral("FAVTOR"),
                                     QStringLiteral("FREG1")};
  return fields;
}

// Matches journalFields position by position; a field added there needs its title at the same
// place here.
const QStringList& journalTitles() {
  static const QStringList titles = {QStringLiteral("Номер"),
                                     QStringLiteral("Дата"),
                                     QStringLiteral("Время"),
                                     QStringLiteral("Сумма"),
                                     QStringLiteral("Основание"),
                                     QStringLiteral("Исполнитель"),
                                     QStringLiteral("Статус проведения")};
  return titles;
}

// The list fields come first, so a list column has the same index in a row; the extra fields
// follow them.
const QStringList& journalRowFields() {
  static const QStringList fields =
      journalFields() + QStringList{QStringLiteral("FREG2"), QStringLiteral("FCLIENT"), QStringLiteral("FPCN")};
  return fields;
}

shell::CursorSource journalSource(const JournalRequest& request) {
  shell::CursorSource source;
  source.table = QStringLiteral("TJOPT");
  source.conditions = {QStringLiteral("FDATE between ? and ?"), QStringLiteral("FUD <> 1"),
                       QStringLiteral("FCODEDOC = ?")};
  // Values fill the question marks in the order of the conditions: two dates, then the document
  // code. The FUD condition takes none.
  source.values = {request.from, request.to, codeDocOf(request.kind)};
  source.columns = journalRowFields();
  // A shipment's row keeps no goods list (its FPCN is blank), and its 2,400
  // characters a row made every page sort the whole period's text.
  if (request.kind == JournalKind::Documents)
    source.columns[source.columns.indexOf(QStringLiteral("FPCN"))] = QStringLiteral("cast(null as char(1))");
  // The field name becomes part of the SQL text, so only names from journalFields are let through.
  // FID, an empty name or an unknown one leaves the order unset, which gives the default listing.
  // For the rest, the sort expression is a concatenation for the text fields FOSN and FAVTOR and
  // an addition for the others, as adding a number does not suit free text.
  if (journalFields().contains(request.sortField) && request.sortField != QStringLiteral("FID")) {
    source.order = request.sortField;
    // A period is a small share of the journal: its rows are sorted rather
    // than the whole column's order walked.
    source.sortedOrder = request.sortField == QStringLiteral("FOSN") || request.sortField == QStringLiteral("FAVTOR")
                             ? request.sortField + QStringLiteral("||''")
                             : request.sortField + QStringLiteral("+0");
  }
  return source;
}

// The iif yields null for rows of the other kind, and sum skips nulls. Shipments of 100 and 50
// with a return of 30 give 150 and 30; with no return in the period, returned is empty rather than
// zero.
JournalSums readJournalSums(shell::Db& db, const JournalRequest& request) {
  JournalSums sums;
  if (request.kind != JournalKind::Documents) return sums;
  // Both sums in one pass over the period's rows: each pass reads every row
  // of the month, and a second statement read them all again.
  shell::PreparedQuery both = db.execPrepared(
      QStringLiteral("select sum(iif(FREG2 = 0, FSUMO, null)), sum(iif(FREG2 = 1, FSUMO, null)) from TJOPT "
                     "where FDATE between ? and ? and FUD <> 1 and FCODEDOC = 1"),
      {request.from, request.to});
  if (!both.next()) return sums;
  sums.shipped = sumOf(both.value(0));
  sums.returned = sumOf(both.value(1));
  return sums;
}

// The posting flag is tested first, so an unposted entry has no mark in either list. A posted
// document with freg2 of neither 0 nor 1 has none either.
JournalMark journalMark(JournalKind kind, int freg1, int freg2) {
  if (freg1 != 1) return JournalMark::None;
  if (kind == JournalKind::Repricing) return JournalMark::Repricing;
  if (freg2 == 0) return JournalMark::Sale;
  if (freg2 == 1) return JournalMark::Return;
  return JournalMark::None;
}

QString journalMarkText(JournalMark mark) {
  switch (mark) {
    case JournalMark::Sale:
      return QStringLiteral("Продажа");
    case JournalMark::Return:
      return QStringLiteral("Возврат");
    case JournalMark::Repricing:
      return QStringLiteral("Переоценка");
    case JournalMark::None:
      break;
  }
  return {};
}

// Works in two reads: the posting state and the deletion mark come from the committed row, the
// remaining fields through db's ordinary query. Decisions about posting or deletion should
// therefore rest on freg1 and fud.
std::optional<JournalEntry> readCommittedEntry(shell::Db& db, qint64 key) {
  const auto state = shell::readCommittedRow(
      db, QStringLiteral("TJOPT"), {QStringLiteral("FREG1"), QStringLiteral("FUD")}, QStringLiteral("FID = : K"), key);
  if (!state) return std::nullopt;
  JournalEntry entry;
  entry.key = key;
  // Positions follow the field list passed above: FREG1, then FUD.
  entry.freg1 = state->at(0).toInt();
  entry.fud = state->at(1).toInt();
  shell::PreparedQuery row = db.execPrepared(
      QStringLiteral(
          "select FCODEDOC, FREG2, FCLIENT, FDATE, FTIME, FSUMO, FOSN, FPCN, FAVTOR from TJOPT where FID = ?"),
      {key});
  // If this query does not find the row, the entry still comes back with its key, freg1 and fud,
  // and the other fields at their defaults.
  if (row.next()) {
    entry.codeDoc = row.value(0).toInt();
    entry.freg2 = row.value(1).toInt();
    entry.client = row.value(2).toInt();
    entry.date = row.value(3).toDate();
    entry.time = row.value(4).toTime();
    entry.sum = sumOf(row.value(5));
    entry.basis = row.value(6).toString().trimmed();
    entry.goodsList = row.value(7).toString().trimmed();
    entry.author = row.value(8).toString().trimmed();
  }
  return entry;
}

// The conditions sit in the update itself, so there is no gap between testing the entry and
// marking it.
bool deleteUnpostedEntry(shell::Db& db, qint64 key) {
  shell::PostingUnit unit(db);
  // Only while unposted: an entry another desk posted meanwhile stays listed.
  const int marked = db.exec(QStringLiteral("update TJOPT set FUD = 1 where FID = ? and FREG1 = 0 and FUD <> 1"), {key})
                         .numRowsAffected();
  // Zero rows means the entry is posted, already deleted or absent; the function leaves without
  // committing.
  if (marked == 0) return false;
  unit.commit(shell::PostingUnit::CommitMode::CommitRetaining);
  return true;
}

void openDocumentEntry(shell::Db& db, const JournalEntry& entry, WholesaleDocument& document) {
  document.opt_posted = entry.freg1 == 1;
  document.clearLines();
  // FREG2 0 selects the first choice; any other value selects the second.
  document.CBx_v_p = entry.freg2 == 0 ? 0 : 1;
  document.e_osn = entry.basis;
  document.e_numdoc = QString::number(entry.key);
  document.e_date = entry.date.toString(QStringLiteral("dd.MM.yyyy"));
  document.e_time = entry.time.toString(QStringLiteral("hh:mm"));
  // An unposted entry is the document on screen now: saving or posting it
  // replaces the entry rather than leaving it beside a new one.
  if (!document.opt_posted) {
    document.opt_saved = true;
    document.opt_doc_id = entry.key;
  }
  shell::PreparedQuery lines = db.execPrepared(
      QStringLiteral("select FTOVAR, FDESCR, FIZM, FUP, FKOL, FCENAO, FSUMOS, FCENAR, FSUMRS, FCENAZ, FSUMZS "
                     "from TDDRASCHOD where FNUMDOC = ? order by FID"),
      {u'-' + QString::number(entry.key)});
  // Stored lines are copied as they are, in FID order, and nothing is recalculated, so the sums
  // stay as they were saved. The visible number is the new row's index, and a null FUP leaves its
  // cell blank.
  while (lines.next()) {
    const int row = document.appendLine();
    document.setCell(row, ColNumber, QString::number(row));
    document.setCell(row, ColGoods, lines.value(0).toString().trimmed());
    document.setCell(row, ColName, lines.value(1).toString().trimmed());
    document.setCell(row, ColUnit, lines.value(2).toString().trimmed());
    document.setCell(row, ColPacks, lines.value(3).isNull() ? QString() : lines.value(3).toString());
    // The order must match the select list from its fifth column on: i = 0 puts FKOL into
    // ColQuantity, i = 2 puts FSUMOS into ColSum.
    const int amounts[] = {ColQuantity, ColPrice, ColSum, ColRetailPrice, ColRetailSum, ColCost, ColCostSum};
    for (int i = 0; i < 7; ++i) document.setAmount(row, amounts[i], Currency::fromVariant(lines.value(4 + i)));
  }
}

}  // namespace wholesale
