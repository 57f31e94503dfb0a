// Times the receipts journal on a year of receipts and one goods item's movement over a year, each beside the raw
// read of the same rows.
#include "bench/bench_timing.h"
#include "bench/connection_kinds.h"
#include "bench/shop_data.h"
#include "catalog/goods_list_model.h"
#include "catalog/goods_list_query.h"
#include "receipt/receipt_journal.h"
#include "receipt/receipt_journal_model.h"
#include "shell/db.h"
#include "shell/number_locale.h"
#include "stock/goods_movement.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <algorithm>
#include <cstdio>

namespace {

// Fills the database with a year of generated receipts, then times the journal model, its totals,
// the goods list and one item's movement against plain selects read to their last row. Everything
// happens in one pass of the measuring function: rows are written, the key generators moved past
// them and the transaction committed before the first timing. The journal model is shared by the
// timings, so each one starts from the state the previous one left unless it reopens the journal.
// The printed ratios are informative; the exit status depends on rows being found and on a fixed
// ceiling.
constexpr int kMonths = 12;
// Over twelve months this makes 60,000 receipts, about 164 a day.
constexpr int kPerMonth = 5'000;
// More than ten times the figures measured when this benchmark was written on
// a loaded machine (each at most 27 ms, embedded and server).
constexpr long long kCeilingMicros = 1'000'000;

// A year of receipt-type documents, one header and one journal row each,
// keys in date order: one statement. Kinds cycle over purchases (most),
// write-offs, returns, postings and transfers; every fiftieth is unposted.
void writeReceipts(shell::Db& db, const QDate& first, int days, int count, qint64 firstKey) {
  // The integer division spreads the rows evenly: with 60,000 rows over 365 days, row 0 falls on
  // day 0 and row 59,999 on day 364, the last. Key 1234 gets the sum 100 + 334 + 0.5 = 434.5 and
  // kind 1. Remainders 0, 1, 2, 3 and 7 fall to the default kind 0, so the unposted rows, whose
  // keys divide by 50, are of kind 0 too. Both tables get the same key, and the caller commits.
  db.exec(QStringLiteral(
              "execute block (first_key integer = ?, n integer = ?, first_day date = ?, days integer = ?) as "
              "declare i integer = 0; declare k integer; declare num char(9); declare dt date; "
              "declare sumz double precision; declare kind integer; begin "
              "while (i < n) do begin "
              "  k = first_key + i; num = k; dt = first_day + (i * days) / n; sumz = 100 + mod(k, 900) + 0.5; "
              "  kind = decode(mod(k, 10), 4, 1, 5, 3, 6, 5, 8, 2, 9, 7, 0); "
              "  insert into TDPRICHOD (FID, FNUMDOC, FSUMZ, FSUMR, FDATE, FTIME, FFIRM, FSCLAD, FRORDER, FOSN, "
              "    FAVTOR, FPFIRM, FUD) values (:k, :num, :sumz, :sumz * 1.5, :dt, '12:00:00', mod(:k, 40) + 100, "
              "    mod(:k, 3) + 1, 0, 'Прямая поставка', 'кладовщик', '1', 0); "
              "  insert into TJPRICHOD (FID, FNUMDOC, FSUMZ, FSUMR, FDATE, FTIME, FREG1, FREG2, FREG3, FREG4, FPFIRM, "
              "    FUD, FDOCKASS, FSKLAD) values (:k, :num, :sumz, :sumz * 1.5, :dt, '12:00:00', "
              "    iif(mod(:k, 50) = 0, 0, 1), :kind, 0, 0, '1', 0, mod(:k, 7), mod(:k, 3) + 1); "
              "  i = i + 1; end end"),
          {firstKey, count, first, days});
}

// Steps through the whole result, so that a raw timing includes fetching the rows and not just
// executing the statement.
long long readAll(QSqlQuery&& query) {
  long long rows = 0;
  while (query.next()) ++rows;
  return rows;
}

void report(const char* what, long long us, const char* raw, long long rawUs) {
  std::printf("%-52s %8lld us  | raw %-38s %8lld us  ratio %6.2f\n", what, us, raw, rawUs,
              benchtiming::ratio(us, rawUs));
}

bool measure(benchdata::ShopRun& run) {
  shell::Db& db = run.db;
  const QDate today = QDate::currentDate();
  // On 15 May 2024 this gives 1 May 2023, so the generated year ends on 30 April and the last
  // whole month is completely filled.
  const QDate yearStart = QDate(today.year(), today.month(), 1).addMonths(-kMonths);
  // One key serves both tables, so it must lie above both generators: at 40 and 25 the first key
  // is 41.
  const qint64 firstKey = std::max(db.generatorValue(QStringLiteral("GEN_TJPRICHOD_ID")),
                                   db.generatorValue(QStringLiteral("GEN_TDPRICHOD_ID"))) +
                          1;
  QElapsedTimer generation;
  generation.start();
  writeReceipts(db, yearStart, yearStart.daysTo(yearStart.addMonths(kMonths)), kMonths * kPerMonth, firstKey);
  const qint64 lastKey = firstKey + kMonths * kPerMonth - 1;
  // The block numbers its rows itself without touching the generators. Left where they were, they
  // would hand out keys these rows already hold.
  db.exec(QStringLiteral("set generator GEN_TJPRICHOD_ID to %1").arg(lastKey));
  db.exec(QStringLiteral("set generator GEN_TDPRICHOD_ID to %1").arg(lastKey));
  db.commit();
  std::printf("[%s] generated %d receipts in %lld ms\n", run.kind, kMonths * kPerMonth, generation.elapsed());

  // The last whole month.
  const QDate monthStart = QDate(today.year(), today.month(), 1).addMonths(-1);
  // The last day itself, since the raw query's "between" includes both ends: 1 February 2024 gives
  // 29 February.
  const QDate monthEnd = monthStart.addMonths(1).addDays(-1);
  receipt::ReceiptJournalRequest month;
  month.from = monthStart.toString(QStringLiteral("dd.MM.yyyy"));
  month.to = monthEnd.toString(QStringLiteral("dd.MM.yyyy"));
  month.byFirmAndWarehouse = false;

  long long monthRows = 0;
  // The count is assigned, not added up, so after the repetitions it holds the rows of a single
  // read.
  const long long rawUs = benchtiming::medianMicros([&] {
    monthRows = readAll(db.exec(QStringLiteral("select * from TJPRICHOD where FDATE between ? and ? and FUD <> 1"),
                                {monthStart, monthEnd}));
  });

  receipt::ReceiptJournalModel journal(db);
  const long long openUs = benchtiming::medianMicros([&] { journal.open(month); });
  // There is no reopening between the repetitions, so each fetch continues from where the one
  // before it stopped.
  const long long pageUs = benchtiming::medianMicros([&] { journal.fetchNext(); }, 9);
  journal.open(month);
  // Type-ahead in the number column to a row near the month's end.
  const QString far = QString::number(lastKey - 100);
  std::optional<int> found;
  const long long typeAheadUs = benchtiming::medianMicros([&] {
    // Reopening inside the timed part makes each search start from a fresh journal; the figure
    // therefore includes an opening.
    journal.open(month);
    found = journal.locate(0, far);
  });
  long long worstSortUs = 0;
  // Each sortable field is timed and the slowest kept. The journal stays open on the last field's
  // order, and that is the state whose row count the final check reads.
  for (const QString& field : receipt::receiptJournalFields()) {
    receipt::ReceiptJournalRequest sorted = month;
    sorted.sortField = field;
    worstSortUs = std::max(worstSortUs, benchtiming::medianMicros([&] { journal.open(sorted); }, 3));
  }
  receipt::ReceiptJournalTotals totals;
  const long long totalsUs = benchtiming::medianMicros([&] { totals = receipt::readReceiptJournalTotals(db, month); });

  // The movement window: its goods list's first page, and a year of one
  // goods item's ledger rows.
  catalog::GoodsListModel goods(db, {{QStringLiteral("Код товара"), QStringLiteral("FKOD")},
                                     {QStringLiteral("Наименование"), QStringLiteral("FDESCR")},
                                     {QStringLiteral("ш.код"), QStringLiteral("FSHKOD")},
                                     {QStringLiteral("д.свойство"), QStringLiteral("FSROK")}});
  catalog::GoodsListQuery live;
  live.rows = catalog::GoodsRows::Live;
  const long long goodsUs = benchtiming::medianMicros([&] { goods.open(live); });
  const long long goodsRawUs = benchtiming::medianMicros([&] {
    readAll(
        db.exec(QStringLiteral("select first 100 FID, FKOD, FDESCR, FSHKOD, FSROK from TNOMENKL where FUD = 0 "
                               "order by FID")));
  });
  // Takes the item of the newest balance row; a null result would turn into item 0.
  const int item = db.scalar(QStringLiteral("select first 1 FTOVAR from TOSTATOK_LAST order by FID desc")).toInt();
  const QString from = today.addYears(-1).toString(QStringLiteral("dd.MM.yyyy"));
  const QString to = today.toString(QStringLiteral("dd.MM.yyyy"));
  std::size_t movementRows = 0;
  const long long movementUs = benchtiming::medianMicros(
      [&] { movementRows = stock::readMovement(db, stock::clickListing(item, from, to, false, 0)).size(); });
  // This read has no date limit: it takes all the item's ledger rows, while the movement beside it
  // is given a year.
  const long long movementRawUs = benchtiming::medianMicros([&] {
    readAll(db.exec(QStringLiteral("select FID, FTOVAR, FNUMDOC, FKOL, FDATE, FKODOB, FITOGO, FCENAZ, FCENAR, "
                                   "FCODEDOC from TOSTATOK where FTOVAR = ? order by FTOVAR desc, FID desc"),
                    {item}));
  });

  // The journal figures share one yardstick, a full read of the month, even where the journal
  // itself fetches a page.
  report("opening a month (first page)", openUs, "the month's journal rows", rawUs);
  report("  the next page", pageUs, "the month's journal rows", rawUs);
  report("  type-ahead to a row two pages down", typeAheadUs, "the month's journal rows", rawUs);
  report("  the slowest title sort", worstSortUs, "the month's journal rows", rawUs);
  report("  the totals of posted purchases", totalsUs, "the month's journal rows", rawUs);
  report("movement window: the goods list's first page", goodsUs, "first 100 goods by key", goodsRawUs);
  report("movement of one goods item over a year", movementUs, "its ledger rows by IDX_TOSTATOK_TOVAR_ID",
         movementRawUs);
  std::printf("[%s] month rows %lld, found %d, purchases %s, movement rows %zu of goods %d\n", run.kind, monthRows,
              found.value_or(-1), qPrintable(receipt::receiptTotalText(totals.purchase)), movementRows, item);
  // The raw timings are left out: the ceiling of one second applies to the application's own
  // calls.
  const long long worst = std::max({openUs, pageUs, typeAheadUs, worstSortUs, totalsUs, goodsUs, movementUs});
  // The row checks keep a fast run over an empty month, or a search that found nothing, from
  // passing. The movement's row count is printed but not checked.
  return monthRows > 0 && journal.rowCount() > 0 && found.has_value() && worst < kCeilingMicros;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  shell::keepPointInNumbers();
  return benchdata::onEmbeddedAndServerInFullRun(measure) ? 0 : 1;
}
