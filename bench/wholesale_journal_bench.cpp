// Times the wholesale journal over a month of 20,000 documents, the supplier request's assortment over 50,000 receipt
// lines, and a 500-line document as PDF and as .odt, each beside the raw statements of the same run.
#include "bench/bench_timing.h"
#include "bench/connection_kinds.h"
#include "bench/shop_data.h"
#include "reports/prepared_report.h"
#include "reports/ui/office_writer.h"
#include "reports/ui/report_output.h"
#include "shell/message_table.h"
#include "shell/number_locale.h"
#include "wholesale/wholesale_forms.h"
#include "wholesale/wholesale_journal.h"
#include "wholesale/wholesale_journal_model.h"
#include "wholesale/wholesale_office.h"
#include "wholesale/zp_request.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>

namespace {

constexpr int kMonthDocuments = 20'000;
// Receipts are dealt to the suppliers in turn, so each gets 5,000 / 50 = 100 receipts, which is
// 1,000 lines.
constexpr int kSuppliers = 50;
constexpr int kReceipts = 5'000;
constexpr int kReceiptLines = 10;  // 50,000 lines
constexpr int kBigLines = 500;
// The first key after the month's documents, 20,001, so the two inserts into TJOPT cannot collide.
constexpr int kBigDocument = kMonthDocuments + 1;
constexpr int kFirstReceipt = 10'000'000;
// Ten times and more the figures measured when this was written on a loaded
// machine (the journal with its sums 0.66 s, a supplier's assortment 0.86 s,
// the whole 2.4 s, the PDF 63 ms, the .odt 37 ms).
constexpr long long kCeilingMicros = 60'000'000;

// The month's shipments (every tenth a return, every twentieth unposted),
// one line each, and one document of 500 lines; the receipts of 50
// suppliers of ten lines each. One statement each, committed.
void generate(shell::Db& db, const QDate& monthStart, int days) {
  // The day is first_day + mod(i, days), so no document leaves the month: with 30 days, document
  // 30 falls on the first. Both flags use the same counter, so each unposted document is also a
  // return: 10 is a posted return, 20 an unposted one. A line has quantity 1, which makes its sum
  // equal to its document's FSUMO.
  db.exec(QStringLiteral(
              "execute block (n integer = ?, first_day date = ?, days integer = ?) as "
              "declare i integer = 1; declare num varchar(9); begin "
              "while (i <= n) do begin num = '-' || i; "
              "  insert into TJOPT (FID, FNUMDOC, FSUMO, FDATE, FTIME, FREG1, FREG2, FCODEDOC, FUD, FCLIENT, FSKLAD, "
              "    FFIRM) values (:i, :i, 100 + mod(:i, 900), :first_day + mod(:i, :days), '12:00:00', "
              "    iif(mod(:i, 20) = 0, 0, 1), iif(mod(:i, 10) = 0, 1, 0), 1, 0, 1, 1, 1); "
              "  insert into TDDRASCHOD (FID, FNUMDOC, FNS, FTOVAR, FDESCR, FIZM, FKOL, FCENAO, FSUMOS, FCENAR, "
              "    FCENAZ) values (30000000 + :i, :num, 1, mod(:i, 200000) + 1, 'Товар', 'шт.', 1, "
              "    100 + mod(:i, 900), 100 + mod(:i, 900), 120, 80); "
              "  i = i + 1; end end"),
          {kMonthDocuments, monthStart, days});
  // Line keys start above 31,000,000, clear of the month's, which end at 30,020,000. The goods run
  // in steps of seven, from 7 for the first line to 3,500 for the last.
  db.exec(QStringLiteral(
              "execute block (k integer = ?, n integer = ?, on_day date = ?) as declare i integer = 1; begin "
              "insert into TJOPT (FID, FNUMDOC, FSUMO, FDATE, FTIME, FREG1, FREG2, FCODEDOC, FUD, FCLIENT, FSKLAD, "
              "  FFIRM) values (:k, :k, 0, :on_day, '12:00:00', 1, 0, 1, 0, 1, 1, 1); "
              "while (i <= n) do begin "
              "  insert into TDDRASCHOD (FID, FNUMDOC, FNS, FTOVAR, FDESCR, FIZM, FKOL, FCENAO, FSUMOS, FCENAR, "
              "    FCENAZ) values (31000000 + :i, '-' || :k, :i, :i * 7, 'Товар ' || :i, 'шт.', 2, "
              "    10.5, 21, 12, 8); "
              "  i = i + 1; end end"),
          {kBigDocument, kBigLines, monthStart});
  // 500 lines of 2 at 10.5 make 21 each and 10,500 together, so the header agrees with its lines.
  // Changing kBigLines means changing this sum too.
  db.exec(QStringLiteral("update TJOPT set FSUMO = 10500 where FID = ?"), {kBigDocument});
  // Receipt r belongs to supplier mod(r, 50) + 1, so r = 6 goes to S7. Its line l = 2 gets key
  // 20,000,062 and goods mod(6 * 37 + 2 * 4001, 200000) + 1 = 8,225. The last line key is
  // 20,049,999, still below the shipment lines at 30,000,000.
  db.exec(QStringLiteral(
              "execute block (suppliers integer = ?, receipts integer = ?, lines integer = ?, first_key integer = ?, "
              "  on_day date = ?) as declare s integer = 1; declare r integer = 0; declare l integer; "
              "  declare k integer; begin "
              "while (s <= suppliers) do begin "
              "  insert into TFIRM (FID, FOBJECT, FSHORTNAME, FPRIZNAK) values (1000000 + :s, 'S' || :s, "
              "    'Поставщик ' || :s, 1); s = s + 1; end "
              "while (r < receipts) do begin k = first_key + r; "
              "  insert into TDPRICHOD (FID, FNUMDOC, FDATE, FFIRM, FSCLAD, FUD) values (:k, :k, :on_day, "
              "    'S' || (mod(:r, :suppliers) + 1), 1, 0); "
              "  l = 0; while (l < lines) do begin "
              "    insert into TDDPRICHOD (FID, FNUMDOC, FTOVAR, FDESCR, FKOL, FIZM, FCENAZ) values "
              "      (20000000 + :r * :lines + :l, :k, mod(:r * 37 + :l * 4001, 200000) + 1, 'Товар', 1, 'шт.', 50); "
              "    l = l + 1; end "
              "  r = r + 1; end end"),
          {kSuppliers, kReceipts, kReceiptLines, kFirstReceipt, monthStart});
  // The documents above were inserted with explicit keys, which leave the generator where it was.
  // Moving it to 20,001 makes the next key 20,002 instead of one already taken. The statement
  // takes no bound parameters, so the number is put into its text.
  db.exec(QStringLiteral("set generator GEN_TJOPT_ID to %1").arg(kBigDocument));
  db.commit();
}

// Steps through every row without reading its values, so the raw figure holds the statement and
// the fetch and next to nothing else.
long long readAll(shell::Db& db, const QString& sql, const QVariantList& values, int* rows = nullptr) {
  QSqlQuery query = db.exec(sql, values);
  int count = 0;
  while (query.next()) ++count;
  if (rows) *rows = count;
  return count;
}

void report(const char* what, long long us, const char* raw, long long rawUs) {
  std::printf("%-48s %9lld us | raw %-44s %9lld us  ratio %6.2f\n", what, us, raw, rawUs,
              benchtiming::ratio(us, rawUs));
}

// A failed check only clears ok and the run goes on, so the figures are printed even when the
// verdict is false.
bool measure(benchdata::ShopRun& run) {
  shell::Db& db = run.db;
  const int rounds = benchtiming::rounds(5, 1);
  const QDate today = QDate::currentDate();
  const QDate monthStart(today.year(), today.month(), 1);
  const int days = monthStart.daysInMonth();
  QElapsedTimer generation;
  generation.start();
  generate(db, monthStart, days);
  std::printf("[%s] generated %d documents, %d receipt lines in %lld ms\n", run.kind, kMonthDocuments + 1,
              kReceipts * kReceiptLines, generation.elapsed());
  bool ok = true;

  // The journal: the month listed with its sums, beside the month's rows read whole.
  wholesale::JournalRequest month{monthStart, monthStart.addDays(days - 1), wholesale::JournalKind::Documents, {}};
  // The model lives outside the timed lambda, so each round opens the month again in the same
  // model and its construction is not counted.
  wholesale::WholesaleJournalModel journal(db);
  wholesale::JournalSums sums;
  int monthRows = 0;
  // Also leaves the row count in monthRows for the check below. All generated documents have
  // FCODEDOC 1 and FUD 0, so the query finds all 20,001 of them.
  const auto rawMonth = [&] {
    readAll(db, QStringLiteral("select * from TJOPT where FDATE between ? and ? and FCODEDOC = 1 and FUD <> 1"),
            {month.from, month.to}, &monthRows);
  };
  // The month's pages read once before either road is timed, so neither pays for the disk alone.
  rawMonth();
  const long long journalUs = benchtiming::medianMicros(
      [&] {
        journal.open(month);
        sums = wholesale::readJournalSums(db, month);
      },
      rounds);
  const long long journalRawUs = benchtiming::medianMicros(rawMonth, rounds);
  // The exact count holds only if the database had no other such documents in the current month
  // before generate ran.
  ok = ok && journal.rowCount() > 0 && monthRows == kMonthDocuments + 1 && sums.shipped.has_value();

  // The assortment: one supplier's and the whole, beside their three statements read raw.
  std::size_t supplierRows = 0;
  std::size_t wholeRows = 0;
  // An empty supplier asks for the whole assortment. The row count goes out through the pointer,
  // for the check that the timed work found something.
  const auto assortment = [&](std::optional<QString> supplier, std::size_t* rows) {
    *rows = wholesale::loadAssortment(db, {supplier, wholesale::AssortmentOrder::ByName, QStringLiteral("1"), 1, today})
                .size();
  };
  // The receipts subquery is put into two statements, and each is given the same values, so its
  // placeholders must match that list. The stock procedure between them knows no supplier, so it
  // is asked the same in the one-supplier and the whole run.
  const auto rawAssortment = [&](const QString& receipts, const QVariantList& values) {
    readAll(db,
            QStringLiteral("select distinct FDESCR, FID, FCENAZ, FIZM, FTOVAR, FNUMDOC from TDDPRICHOD where FNUMDOC "
                           "in (%1) order by FDESCR")
                .arg(receipts),
            values);
    readAll(db, QStringLiteral("select FTOVAR, FITOGO from SP_GETOSTATOK_A('1', 1, ?)"), {today});
    readAll(db,
            QStringLiteral("select FID, FMINOST, FDESCR, FIZM, FCENAZ, FCENAR from TNOMENKL where FUD = 0 and FID in "
                           "(select FTOVAR from TDDPRICHOD where FNUMDOC in (%1))")
                .arg(receipts),
            values);
  };
  const long long supplierUs =
      benchtiming::medianMicros([&] { assortment(QStringLiteral("S7"), &supplierRows); }, rounds);
  const long long supplierRawUs = benchtiming::medianMicros(
      [&] { rawAssortment(QStringLiteral("select FID from TDPRICHOD where FFIRM = ?"), {QStringLiteral("S7")}); },
      rounds);
  const long long wholeUs = benchtiming::medianMicros([&] { assortment(std::nullopt, &wholeRows); }, rounds);
  const long long wholeRawUs = benchtiming::medianMicros(
      [&] { rawAssortment(QStringLiteral("select FID from TDPRICHOD where FUD = 0"), {}); }, rounds);
  // The whole must be larger than one supplier's share; equal counts would mean that the supplier
  // did not narrow the list.
  ok = ok && supplierRows > 0 && wholeRows > supplierRows;

  // A 500-line document as PDF and as .odt, beside a raw read of its rows.
  QTemporaryDir folder;
  shell::MessageTable messages;
  const long long pdfUs = benchtiming::medianMicros(
      [&] {
        // Loading the form, preparing it and writing the file are all inside the timing, with a
        // new report each round. The chain below stops at its first failure, and an ok that is
        // already false skips it altogether, so the PDF figure means something only in a run that
        // passes.
        reports::Report report;
        QString error;
        reports::PreparedReport prepared;
        ok = ok &&
             wholesale::loadOptForm(db, messages, QStringLiteral(RUNTIME_FOLDER), wholesale::OptForm::Waybill,
                                    kBigDocument, report, &error) &&
             report.prepare(&prepared) &&
             reports::exportReport(prepared, reports::ExportFormat::Pdf, folder.filePath(QStringLiteral("big.pdf")));
      },
      rounds);
  const long long odtUs = benchtiming::medianMicros(
      [&] {
        const auto entry = wholesale::readCommittedEntry(db, kBigDocument);
        wholesale::WholesaleDocument document;
        wholesale::openDocumentEntry(db, *entry, document);
        const wholesale::OfficeValues values = wholesale::officeValues(
            db, messages, document, QStringLiteral("Фирма"), QStringLiteral("Накладная"), QStringLiteral("10500"));
        // The line count shows that the full 500 lines reached the values before the file is
        // written. Each round writes over the same file in the temporary folder.
        ok = ok && values.lines.size() == kBigLines &&
             reports::writeOdt(wholesale::officeDocument(values), folder.filePath(QStringLiteral("big.odt")));
      },
      rounds);
  // Both the PDF and the .odt are compared with this one figure. It covers only fetching the
  // lines, so high ratios there show the cost of layout and writing.
  const long long linesRawUs = benchtiming::medianMicros(
      [&] {
        readAll(db, QStringLiteral("select * from TDDRASCHOD where FNUMDOC = ? order by FID"),
                {u'-' + QString::number(kBigDocument)});
      },
      rounds);

  std::printf("[%s] %d round(s) each, medians:\n", run.kind, rounds);
  report("journal: the month listed with its sums", journalUs, "the month's TJOPT rows read whole", journalRawUs);
  report("request: one supplier's assortment", supplierUs, "its three statements read whole", supplierRawUs);
  report("request: the whole assortment", wholeUs, "its three statements read whole", wholeRawUs);
  report("a 500-line waybill as PDF", pdfUs, "its lines read whole", linesRawUs);
  report("a 500-line document as .odt", odtUs, "its lines read whole", linesRawUs);
  std::printf("[%s] rows: month %d, supplier %zu, whole %zu\n", run.kind, monthRows, supplierRows, wholeRows);
  // Each of the five program figures has the 60 s ceiling to itself. The raw figures and the
  // ratios are printed but decide nothing.
  for (const long long us : {journalUs, supplierUs, wholeUs, pdfUs, odtUs}) ok = ok && us < kCeilingMicros;
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  shell::keepPointInNumbers();
  return benchdata::onEmbeddedAndServerInFullRun(measure) ? 0 : 1;
}
