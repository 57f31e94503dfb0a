// Times a stocktaking of one warehouse on the shop data: the count sheet filled from the balances beside the raw
// read of SP_GETOSTATOK_A; the first save beside raw inserts of the same lines; the posting with a tenth of the lines
// differing beside raw ledger inserts of the same rows (trigger on); the list opened on a year beside the raw read of
// its first page. The default run saves and posts 2,000 of the warehouse's lines; DERADO7RE_FULL_BENCH=1 puts all
// 200,000 goods into the warehouse first and counts them all.
#include "bench/connection_kinds.h"
#include "bench/shop_data.h"
#include "inventory/stocktaking_counting.h"
#include "inventory/stocktaking_list.h"
#include "inventory/stocktaking_posting.h"
#include "shell/keyed_cursor.h"
#include "shell/number_locale.h"
#include "shell/shell_services.h"
#include "stock/ledger_rows.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

namespace {

using shell::Currency;

constexpr int kWarehouse = 1;
constexpr int kDefaultLines = 2'000;
// Ceilings with ten times room: saving and posting are to stay within 1.5x
// their raw writes; the list within 0.1 s, where a person notices.
constexpr double kWriteCeiling = 15.0;
constexpr double kFillCeiling = 30.0;
constexpr long long kListCeilingUs = 1'000'000;

bool fullRun() { return qEnvironmentVariableIntValue("DERADO7RE_FULL_BENCH") == 1; }

long long elapsedUs(const QElapsedTimer& timer) { return timer.nsecsElapsed() / 1000; }

// Every goods item without a row in the warehouse gets one: the warehouse then holds all of them.
void stockEveryGoods(shell::Db& db) {
  QElapsedTimer timer;
  timer.start();
  const int added =
      db.exec(
            QStringLiteral("insert into TOSTATOK (FID, FNUMDOC, FDATE, FTIME, FTOVAR, FKOL, FUP, FCENAZ, FCENAR, "
                           "FSUMZS, FSUMRS, FNS, FSCLAD, FPFIRM, FKODOB, FCODEDOC) select gen_id(GEN_TOSTATOK_ID, 1), "
                           "'1', current_date - 1, current_time, n.FID, 5, 0, n.FCENAZ, n.FCENAR, 0, 0, 1, ?, '1', "
                           "1, 1 from TNOMENKL n where not exists (select 1 from TOSTATOK_LAST k where k.FSCLAD = ? "
                           "and k.FTOVAR = n.FID)"),
            {kWarehouse, kWarehouse})
          .numRowsAffected();
  db.commit();
  std::printf("warehouse %d topped up with %d goods in %.1f s\n", kWarehouse, added, timer.nsecsElapsed() / 1e9);
}

// The same lines inserted raw: the header and one prepared insert per line, one commit retaining.
long long rawSave(shell::Db& db, const stock::StocktakingDocument& document) {
  QElapsedTimer timer;
  timer.start();
  const qint64 number = db.idCounter(QStringLiteral("GEN_TINV_ID"));
  db.exec(QStringLiteral("insert into TINV (FID, FDATE, FTIME, FFIRM, FSKLAD, FREG) values (?, ?, ?, 1, ?, 0)"),
          {number, QDate::currentDate(), QTime::currentTime(), kWarehouse});
  const QString insert = QStringLiteral(
      "insert into TINVS (FID, FNUMDOC, FNS, FTOVAR, FDESCR, FKOLPC, FKOLF, FKOLD, FCENAR, FSUMRS, FSUMRD, FCENAZ, "
      "FSUMZS) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  const std::vector<qint64> keys = stock::newLineKeys(db, static_cast<int>(document.lines.size()));
  for (std::size_t i = 0; i < document.lines.size(); ++i) {
    const stock::StocktakingLine& line = document.lines[i];
    db.execPrepared(insert,
                    {keys[i], number, line.ns, line.goods, line.name, line.book.toVariant(), line.counted.toVariant(),
                     line.difference.toVariant(), line.retailPrice.toVariant(), line.retailSum.toVariant(),
                     line.retailDifference.toVariant(), line.purchasePrice.toVariant(), line.purchaseSum.toVariant()});
  }
  db.commitRetaining();
  return elapsedUs(timer);
}

// The ledger rows of a posting inserted raw: one prepared insert per row, the trigger on, one commit retaining.
long long rawLedger(shell::Db& db, const std::vector<stock::LedgerRow>& rows) {
  QElapsedTimer timer;
  timer.start();
  const qint64 last = db.scalar(QStringLiteral("select gen_id(GEN_TOSTATOK_ID, cast(? as integer)) from RDB$DATABASE"),
                                {qint64(rows.size())})
                          .toLongLong();
  qint64 key = last - static_cast<qint64>(rows.size());
  const QString insert = QStringLiteral(
      "insert into TOSTATOK (FID, FSUMZS, FSUMRS, FCENAR, FCENAZ, FNUMDOC, FNS, FDATE, FTIME, FTOVAR, FCODEDOC, "
      "FSCLAD, FPFIRM, FKODOB, FKOL, FUP) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 3, ?, ?, ?, ?, ?)");
  for (const stock::LedgerRow& row : rows)
    db.execPrepared(insert,
                    {++key, row.purchaseSum.toVariant(), row.retailSum.toVariant(), row.retailPrice.toVariant(),
                     row.purchasePrice.toVariant(), row.number, row.line, row.date, row.time, row.goods, row.warehouse,
                     row.firmCode, static_cast<int>(row.direction), row.quantity.toVariant(), row.packages});
  db.commitRetaining();
  return elapsedUs(timer);
}

bool measure(benchdata::ShopRun& run) {
  shell::Db& db = run.db;
  if (fullRun()) stockEveryGoods(db);
  shell::ShellServices services(db);
  services.session.user_name = QStringLiteral("Кладовщик");
  services.settings.firm = QStringLiteral("1");
  services.settings.sklad = QString::number(kWarehouse);
  QStringList said;
  stock::StocktakingContext context{services, [&said](const QString& text) { said << text; },
                                    [](const QString&, const QString&) { return true; }};
  bool ok = true;

  // The count sheet, beside the raw read of the same balances.
  stock::StocktakingDocument document;
  stock::prepareNew(context, document);
  QElapsedTimer timer;
  timer.start();
  QSqlQuery raw = db.exec(QStringLiteral("select * from SP_GETOSTATOK_A(?, ?, ?)"),
                          {QStringLiteral("1"), kWarehouse, QDate::currentDate()});
  int balances = 0;
  while (shell::Db::next(raw)) ++balances;
  const long long rawFillUs = elapsedUs(timer);
  timer.restart();
  stock::fillFromBalances(db, document, {});
  const long long fillUs = elapsedUs(timer);
  const double fillRatio = static_cast<double>(fillUs) / rawFillUs;
  std::printf("[%s] warehouse %d, %d balances\n", run.kind, kWarehouse, balances);
  std::printf("raw SP_GETOSTATOK_A read            %9.1f ms\n", rawFillUs / 1e3);
  std::printf("count sheet filled (%6zu lines)    %9.1f ms (x%4.2f raw)\n", document.lines.size(), fillUs / 1e3,
              fillRatio);
  ok = ok && fillRatio < kFillCeiling;

  if (!fullRun() && document.lines.size() > static_cast<std::size_t>(kDefaultLines))
    document.lines.resize(kDefaultLines);
  // A tenth of the lines counted one more or one less.
  for (std::size_t i = 0; i < document.lines.size(); i += 10)
    document.lines[i].counted += (i / 10) % 2 ? Currency::fromInt(1) : -Currency::fromInt(1);
  for (stock::StocktakingLine& line : document.lines)
    if (line.counted < Currency()) line.counted = Currency();

  const long long rawSaveUs = rawSave(db, document);
  timer.restart();
  if (stock::SaveInv(context, document) != stock::StocktakingOutcome::Done) ok = false;
  const long long saveUs = elapsedUs(timer);
  const double saveRatio = static_cast<double>(saveUs) / rawSaveUs;
  std::printf("raw inserts of the lines            %9.1f ms\n", rawSaveUs / 1e3);
  std::printf("first save (%6zu lines)            %9.1f ms (x%4.2f raw)\n", document.lines.size(), saveUs / 1e3,
              saveRatio);
  ok = ok && saveRatio < kWriteCeiling;

  const std::vector<stock::LedgerRow> rows = stock::stocktakingLedgerRows(
      db, document.header.id, kWarehouse, QStringLiteral("1"), false, QDate::currentDate(), QTime::currentTime());
  const long long rawPostUs = rawLedger(db, rows);
  {
    // The raw rows moved the books; rows the other way put them back, so
    // that the posting, which sets the counts against the books it finds,
    // posts the same differences.
    std::vector<stock::LedgerRow> back = rows;
    for (stock::LedgerRow& row : back)
      row.direction = row.direction == stock::Direction::In ? stock::Direction::Out : stock::Direction::In;
    stock::writeLedgerRows(db, back);
    db.commitRetaining();
  }
  const auto postedRows = [&db, &document] {
    return db
        .scalar(QStringLiteral("select count(*) from TOSTATOK where FCODEDOC = 3 and FNUMDOC = ?"),
                {QString::number(document.header.id)})
        .toLongLong();
  };
  const qint64 rowsBefore = postedRows();
  timer.restart();
  if (stock::ProvedInv(context, document) != stock::StocktakingOutcome::Done) ok = false;
  const long long postUs = elapsedUs(timer);
  const double postRatio = static_cast<double>(postUs) / rawPostUs;
  std::printf("raw ledger inserts, trigger on      %9.1f ms\n", rawPostUs / 1e3);
  std::printf("posting (%6zu rows)                %9.1f ms (x%4.2f raw)\n", rows.size(), postUs / 1e3, postRatio);
  // The posting set every count against its book: it wrote as many rows.
  if (postedRows() - rowsBefore != static_cast<qint64>(rows.size())) ok = false;
  ok = ok && postRatio < kWriteCeiling;
  db.commit();

  // The list on a year: the period's stocktakings and the first page of all their lines.
  const QDate from = QDate::currentDate().addYears(-1);
  const QDate to = QDate::currentDate();
  timer.restart();
  QSqlQuery page = db.exec(QStringLiteral("select first 200 FNUMDOC, FNS, FDESCR, FTOVAR, FKOLPC, FKOLF, FKOLD, "
                                          "FCENAR, FSUMRD, FSUMRS, FCENAZ, FSUMZS, FID from TINVS where FNUMDOC in "
                                          "(select b.FID from TINV b where coalesce(b.FREG, 0) <> 2 and b.FDATE "
                                          "between ? and ?) order by FID"),
                           {from, to});
  int pageRows = 0;
  while (shell::Db::next(page)) ++pageRows;
  const long long rawListUs = elapsedUs(timer);
  timer.restart();
  const std::vector<stock::StocktakingListRow> headers = stock::stocktakingsOf(db, {from, to, std::nullopt});
  shell::KeyedCursor cursor(db, stock::stocktakingLinesSource(std::nullopt, from, to));
  const std::vector<shell::CursorRow> first = cursor.first(200);
  const long long listUs = elapsedUs(timer);
  std::printf("raw first page of the year's lines  %9.1f ms (%d rows)\n", rawListUs / 1e3, pageRows);
  std::printf("list opened on a year               %9.1f ms (x%4.2f raw; %zu stocktakings, %zu lines)\n", listUs / 1e3,
              static_cast<double>(listUs) / rawListUs, headers.size(), first.size());
  ok = ok && listUs < kListCeilingUs;
  if (!ok) std::printf("above a ceiling or failed: %s\n", qUtf8Printable(said.join(u'|')));
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  shell::keepPointInNumbers();
  return benchdata::onEmbeddedAndServerInFullRun(measure) ? 0 : 1;
}
