// Times the database cut about a year back beside the raw work of the same cut, plain SQL alone on a second copy: the
// balances read by one grouped statement, the stocktakings and the balance rows inserted, the deletes by date and the
// kept rows written by grouped inserts; then the backup and restore of the trimmed database beside gbak -b + gbak -c;
// at a few random cut dates. Checks that progress reaches the window at every step
// and at least every progressEvery rows. The default run cuts a small generated database of two years;
// DERADO7RE_FULL_BENCH=1 cuts a copy of the shop database (2,500,000 ledger rows over two years).
#include "admin/trimming.h"
#include "bench/bench_timing.h"
#include "bench/shop_data.h"
#include "shell/number_locale.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <set>
#include <stdexcept>
#include <utility>
#include <vector>

namespace {

using benchtiming::ratio;

constexpr qint64 kProgressEvery = 20000;

long long micros(const std::function<void()>& work) {
  QElapsedTimer timer;
  timer.start();
  work();
  return timer.nsecsElapsed() / 1000;
}

void execBlock(shell::Db& db, const QString& sql) {
  QSqlQuery query(db.connection());
  if (!query.exec(sql)) throw std::runtime_error(query.lastError().text().toStdString());
}

void gbak(const QStringList& arguments) {
  static const QString program = QStandardPaths::findExecutable(QStringLiteral("gbak"));
  if (program.isEmpty()) throw std::runtime_error("gbak not found");
  QProcess process;
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(program, QStringList{QStringLiteral("-user"), QStringLiteral("SYSDBA")} + arguments);
  process.waitForFinished(-1);
  if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
    throw std::runtime_error(process.readAll().toStdString());
}

// Two years of a small shop: goods in two warehouses, eight movements a pair
// in the order of their days, through the ledger's trigger; documents and cash.
void fillSmallShop(shell::Db& db) {
  execBlock(db,
            QStringLiteral(
                "execute block as declare g integer = 1; declare s integer; declare j integer; declare dy integer; "
                "begin "
                "while (g <= 3000) do begin "
                "  insert into TNOMENKL (FID, FDESCR, FKOLUP, FUD) values (:g, 'Товар ' || :g, mod(:g, 3) * 6, 0); "
                "  s = 1; "
                "  while (s <= 2) do begin "
                "    j = 0; "
                "    while (j < 8) do begin "
                "      dy = j * 90 + mod(:g * 7 + :s, 90); "
                "      insert into TOSTATOK (FID, FNUMDOC, FDATE, FTIME, FTOVAR, FKOL, FUP, FCENAZ, FCENAR, FSUMZS, "
                "        FSUMRS, FNS, FSCLAD, FPFIRM, FKODOB, FCODEDOC) values (:dy * 10000 + :g * 2 + :s, :dy, "
                "        current_date - 729 + :dy, '12:00:00', :g, iif(:j = 0, 40, 3), 1, 7.25, 10.5, 0, 0, 1, "
                "        :s, '1', iif(:j = 0, 1, 2), iif(:j = 0, 1, 2)); "
                "      j = j + 1; "
                "    end "
                "    s = s + 1; "
                "  end "
                "  g = g + 1; "
                "end "
                "end"));
  db.exec(QStringLiteral("set generator GEN_TOSTATOK_ID to 8000000"));
  db.exec(QStringLiteral("set generator GEN_TNOMENKL_ID to 3000"));
  db.commit();
  benchdata::addDocuments(db, 20000, 2000, QDate::currentDate().addDays(-729), 730);
}

// A row dated after the cut keyed before one dated up to it is refused by
// the cut: the generated shop has some (documents posted back-dated), and
// they are moved to the cut's date on each copy before anything is timed.
int alignBackDatedRows(shell::Db& db, const QDate& cut) {
  QSqlQuery pairs = db.exec(
      QStringLiteral("select FSCLAD, FTOVAR, A from (select FSCLAD, FTOVAR, max(iif(FDATE <= ?, FID, null)) as A, "
                     "min(iif(FDATE > ?, FID, null)) as B from TOSTATOK where FSCLAD is not null and FTOVAR is not "
                     "null group by FSCLAD, FTOVAR) where B < A"),
      {cut, cut});
  std::vector<QVariantList> found;
  while (shell::Db::next(pairs)) found.push_back({pairs.value(0), pairs.value(1), pairs.value(2)});
  for (const QVariantList& pair : found)
    db.exec(QStringLiteral("update TOSTATOK set FDATE = ? where FTOVAR = ? and FSCLAD = ? and FID < ? and FDATE > ?"),
            {cut, pair[1], pair[0], pair[2], cut});
  db.commit();
  return static_cast<int>(found.size());
}

struct Progress : admin::TrimListener {
  std::set<admin::TrimStep> steps;
  qint64 reports = 0;
  qint64 largestGap = 0;
  qint64 last = 0;
  // Where the time goes: each step's time, for the README's row.
  std::vector<std::pair<admin::TrimStep, long long>> times;
  QElapsedTimer clock;
  void step(admin::TrimStep s) override {
    if (!times.empty()) times.back().second = clock.nsecsElapsed() / 1000 - times.back().second;
    times.push_back({s, clock.isValid() ? clock.nsecsElapsed() / 1000 : 0});
    if (!clock.isValid()) clock.start();
    steps.insert(s);
    last = 0;
  }
  void finish() {
    if (!times.empty()) times.back().second = clock.nsecsElapsed() / 1000 - times.back().second;
  }
  void rows(qint64 done, qint64) override {
    ++reports;
    largestGap = std::max(largestGap, done - last);
    last = done;
  }
};

// The plain work of the cut on its own copy, in plain statements alone: the ledger's triggers (the program's, which
// keep the kept rows) are made inactive before the clock starts, so that no statement runs a routine of the
// program's; the balance ledger rows carry their running balance themselves. Returns the microseconds taken; `parts`
// gets the reads and stocktakings, the deletes, the balance rows, and the kept rows.
long long plainCut(shell::Db& db, const admin::TrimInput& input, long long (&parts)[4]) {
  for (const char* trigger : {"TOSTATOK_BI", "TOSTATOK_AD", "TOSTATOK_AU"})
    db.exec(QStringLiteral("alter trigger %1 inactive").arg(QLatin1String(trigger)));
  db.commit();
  const QDate cut = input.cut;
  struct Balance {
    QVariant warehouse, goods, quantity, retailPrice, purchasePrice, firm, inCatalogue, name, packageSize;
  };
  QElapsedTimer part;
  return micros([&] {
    part.start();
    // Each pair's newest ledger row dated up to the cut, with its goods' name and package size.
    std::vector<Balance> balances;
    QSqlQuery read = db.exec(
        QStringLiteral("select T.FSCLAD, T.FTOVAR, T.FITOGO, T.FCENAR, T.FCENAZ, T.FPFIRM, N.FID, N.FDESCR, N.FKOLUP "
                       "from (select max(FID) as FID from TOSTATOK where FDATE <= ? and FSCLAD is not null and FTOVAR "
                       "is not null group by FSCLAD, FTOVAR) L join TOSTATOK T on T.FID = L.FID left join TNOMENKL N "
                       "on N.FID = T.FTOVAR order by T.FSCLAD, T.FTOVAR"),
        {cut});
    while (read.next())
      balances.push_back({read.value(0), read.value(1), read.value(2), read.value(3), read.value(4), read.value(5),
                          read.value(6), read.value(7), read.value(8)});
    const QVariant later = db.scalar(QStringLiteral("select min(FID) from TOSTATOK where FDATE > ?"), {cut});
    const qint64 below = later.isNull()
                             ? db.scalar(QStringLiteral("select coalesce(max(FID), 0) + 1 from TOSTATOK")).toLongLong()
                             : later.toLongLong();
    QSqlQuery cash = db.exec(
        QStringLiteral("select first 1 FID, FITOGO, FFIRM, FSCLAD from TKASSA where FDATE <= ? order by FID desc"),
        {cut});
    QVariantList cashOpening;
    if (cash.next()) cashOpening = {cash.value(0), cash.value(1), cash.value(2), cash.value(3)};
    // The stocktakings older than the cut go; one for each warehouse is written, a line for each pair.
    db.exec(QStringLiteral("delete from TINVS where FNUMDOC in (select FID from TINV where FDATE <= ?)"), {cut});
    db.exec(QStringLiteral("delete from TINV where FDATE <= ?"), {cut});
    const QVariant ownFirm = db.scalar(QStringLiteral("select first 1 FID from TFIRM where FOBJECT = ?"), {input.firm});
    const QString basis = (input.basis + u' ' + input.today.toString(QStringLiteral("dd.MM.yyyy"))).left(40);
    std::vector<qint64> headers(balances.size());
    for (std::size_t from = 0; from < balances.size();) {
      std::size_t to = from;
      while (to < balances.size() && balances[to].warehouse == balances[from].warehouse) ++to;
      const qint64 header = db.scalar(QStringLiteral("select gen_id(GEN_TINV_ID, 1) from RDB$DATABASE")).toLongLong();
      // One step of the lines' generator for the warehouse's lines.
      const qint64 lastKey =
          db.scalar(QStringLiteral("select gen_id(GEN_TINVS_ID, %1) from RDB$DATABASE").arg(to - from)).toLongLong();
      double retail = 0;
      double purchase = 0;
      for (std::size_t i = from; i < to; ++i) {
        const Balance& b = balances[i];
        const double quantity = b.quantity.toDouble();
        const qint64 key = lastKey - static_cast<qint64>(to - i) + 1;
        db.execPrepared(QStringLiteral("insert into TINVS (FID, FNUMDOC, FNS, FTOVAR, FDESCR, FKOLPC, FKOLF, FKOLD, "
                                       "FCENAR, FCENAZ, FSUMRS, FSUMZS, FSUMRD) values (?, ?, ?, ?, ?, ?, ?, 0, ?, ?, "
                                       "?, ?, 0)"),
                        {key, header, static_cast<int>(i - from + 1), b.inCatalogue.isNull() ? QVariant(0) : b.goods,
                         b.inCatalogue.isNull() ? input.missingGoods : b.name.toString().trimmed(), quantity, quantity,
                         b.retailPrice, b.purchasePrice, quantity * b.retailPrice.toDouble(),
                         quantity * b.purchasePrice.toDouble()});
        retail += quantity * b.retailPrice.toDouble();
        purchase += quantity * b.purchasePrice.toDouble();
        headers[i] = header;
      }
      db.exec(QStringLiteral("insert into TINV (FID, FDATE, FTIME, FFIRM, FSKLAD, FOSN, FAVTOR, FSUMD, FSUMR, FSUMZ, "
                             "FREG) values (?, ?, ?, ?, ?, ?, ?, 0, ?, ?, 1)"),
              {header, cut, input.runTime, ownFirm, balances[from].warehouse, basis, input.user.left(40), retail,
               purchase});
      from = to;
    }
    parts[0] = part.nsecsElapsed() / 1000;
    part.start();
    db.exec(QStringLiteral("delete from TOSTATOK_CLOSE"));
    db.exec(QStringLiteral("delete from TOSTATOK_LAST"));
    for (const char* table : {"TOSTATOK", "TJPRICHOD", "TJRASCHOD", "TKASSA", "TKASSAP", "TKASSAR"})
      db.exec(QStringLiteral("delete from %1 where FDATE <= ?").arg(QLatin1String(table)), {cut});
    for (const char* lines : {"TDDRASCHOD", "TDDPRICHOD"}) {
      const QString documents = QString::fromLatin1(lines).remove(1, 1);
      db.exec(QStringLiteral("delete from %1 where FNUMDOC <= (select max(FID) from %2 where FDATE <= ?)")
                  .arg(QLatin1String(lines), documents),
              {cut});
      db.exec(QStringLiteral("delete from %1 where FDATE <= ?").arg(documents), {cut});
    }
    if (!cashOpening.isEmpty())
      db.exec(QStringLiteral("insert into TKASSA (FID, FDOCSCLAD, FNUMDOC, FITOGO, FSUMDOC, FDATE, FTIME, FFIRM, "
                             "FSCLAD, FAVTOR, FUD, FFIO, FOBOROT) values (?, 0, ' ', ?, ?, ?, ?, ?, ?, ?, 0, ?, ?)"),
              {cashOpening[0], cashOpening[1], cashOpening[1], cut, input.runTime, cashOpening[2], cashOpening[3],
               input.user.left(80), (input.basis + u' ' + cut.toString(QStringLiteral("dd.MM.yyyy"))).left(250),
               QStringLiteral("Остаток")});
    parts[1] = part.nsecsElapsed() / 1000;
    part.start();
    // The balance rows under the keys of the rows that stay, each the first of its pair: its balance its quantity.
    const qint64 firstKey = below - static_cast<qint64>(balances.size());
    for (std::size_t i = 0; i < balances.size(); ++i) {
      const Balance& b = balances[i];
      const double quantity = b.quantity.toDouble();
      const double size = b.packageSize.toDouble() == 0 ? quantity : b.packageSize.toDouble();
      const bool zero = quantity == 0;
      db.execPrepared(
          QStringLiteral("insert into TOSTATOK (FID, FNUMDOC, FDATE, FTIME, FTOVAR, FKOL, FUP, FCENAZ, FCENAR, FSUMZS, "
                         "FSUMRS, FNS, FSCLAD, FPFIRM, FKODOB, FCODEDOC, FITOGO) values (?, ?, ?, ?, ?, ?, ?, ?, ?, "
                         "round(?, 2), round(?, 2), ?, ?, ?, 1, 3, ?)"),
          {firstKey + static_cast<qint64>(i), QString::number(headers[i]), cut, input.runTime, b.goods, quantity,
           zero ? 0 : static_cast<int>(std::nearbyint(quantity / size)), b.purchasePrice, b.retailPrice,
           zero ? 0 : quantity * b.purchasePrice.toDouble(), zero ? 0 : quantity * b.retailPrice.toDouble(),
           static_cast<int>(i + 1), b.warehouse,
           b.firm.toString().trimmed().isEmpty() ? input.firm : b.firm.toString().trimmed(), quantity});
    }
    parts[2] = part.nsecsElapsed() / 1000;
    part.start();
    // The kept rows written anew by plain grouped statements: each pair's newest ledger row with its goods'
    // catalogue columns, and each pair's highest key of every month.
    db.exec(QStringLiteral(
        "insert into TOSTATOK_LAST (FSCLAD, FTOVAR, FID, FNUMDOC, FDATE, FTIME, FKOL, FUP, FCENAZ, FCENAR, FSUMZS, "
        "FSUMRS, FNS, FPFIRM, FKODOB, FITOGO, FCODEDOC, FMONTH, FDESCR, FGROUP, FSHKOD2, FKOD) "
        "select T.FSCLAD, T.FTOVAR, T.FID, T.FNUMDOC, T.FDATE, T.FTIME, T.FKOL, T.FUP, T.FCENAZ, T.FCENAR, "
        "T.FSUMZS, T.FSUMRS, T.FNS, T.FPFIRM, T.FKODOB, T.FITOGO, T.FCODEDOC, "
        "dateadd(1 - extract(day from L.LASTDATE) day to L.LASTDATE), N.FDESCR, N.FGROUP, N.FSHKOD2, N.FKOD "
        "from (select max(FID) as FID, max(FDATE) as LASTDATE from TOSTATOK where FSCLAD is not null and FTOVAR is "
        "not null group by FSCLAD, FTOVAR) L "
        "join TOSTATOK T on T.FID = L.FID left join TNOMENKL N on N.FID = T.FTOVAR"));
    // A month's closing: the pair's highest key dated up to the month's end (the running highest key over its
    // months), for each month from the pair's first with a dated row up to the one before its latest, which its
    // kept row is; a pair's year in one row. One pass over the grouped rows in a block: the months without rows
    // have no row to group, and a window function over them took minutes.
    QSqlQuery block(db.connection());
    if (!block.exec(QStringLiteral(
            "execute block as declare s integer; declare t integer; declare m date; declare id integer; "
            "declare ps integer; declare pt integer; declare pm date; declare runmax integer; declare x date; "
            "declare y integer; declare cy integer; declare mo integer; declare c1 integer; declare c2 integer; "
            "declare c3 integer; declare c4 integer; declare c5 integer; declare c6 integer; declare c7 integer; "
            "declare c8 integer; declare c9 integer; declare c10 integer; declare c11 integer; declare c12 integer; "
            "begin for select FSCLAD, FTOVAR, dateadd(1 - extract(day from FDATE) day to FDATE), max(FID) from "
            "TOSTATOK "
            "where FSCLAD is not null and FTOVAR is not null and FDATE is not null group by 1, 2, 3 order by 1, 2, 3 "
            "into :s, :t, :m, :id do begin "
            "if (s is distinct from ps or t is distinct from pt) then begin if (cy is not null) then "
            "insert into TOSTATOK_CLOSE (FSCLAD, FYEAR, FTOVAR, F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12) "
            "values (:ps, :cy, :pt, :c1, :c2, :c3, :c4, :c5, :c6, :c7, :c8, :c9, :c10, :c11, :c12); "
            "cy = null; runmax = id; end else begin x = pm; while (x < m) do begin y = extract(year from x); "
            "if (y is distinct from cy) then begin if (cy is not null) then "
            "insert into TOSTATOK_CLOSE (FSCLAD, FYEAR, FTOVAR, F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12) "
            "values (:s, :cy, :t, :c1, :c2, :c3, :c4, :c5, :c6, :c7, :c8, :c9, :c10, :c11, :c12); "
            "cy = y; c1 = null; c2 = null; c3 = null; c4 = null; c5 = null; c6 = null; c7 = null; c8 = null; c9 = "
            "null; c10 = null; c11 = null; c12 = null; end mo = extract(month from x); "
            "c1 = iif(mo = 1, runmax, c1); c2 = iif(mo = 2, runmax, c2); c3 = iif(mo = 3, runmax, c3); "
            "c4 = iif(mo = 4, runmax, c4); c5 = iif(mo = 5, runmax, c5); c6 = iif(mo = 6, runmax, c6); "
            "c7 = iif(mo = 7, runmax, c7); c8 = iif(mo = 8, runmax, c8); c9 = iif(mo = 9, runmax, c9); "
            "c10 = iif(mo = 10, runmax, c10); c11 = iif(mo = 11, runmax, c11); c12 = iif(mo = 12, runmax, c12); "
            "x = dateadd(1 month to x); end runmax = maxvalue(runmax, id); end ps = s; pt = t; pm = m; end "
            "if (cy is not null) then insert into TOSTATOK_CLOSE (FSCLAD, FYEAR, FTOVAR, F1, F2, F3, F4, F5, F6, F7, "
            "F8, F9, F10, F11, F12) "
            "values (:ps, :cy, :pt, :c1, :c2, :c3, :c4, :c5, :c6, :c7, :c8, :c9, :c10, :c11, :c12); end")))
      throw std::runtime_error(block.lastError().text().toStdString());
    db.commit();
    parts[3] = part.nsecsElapsed() / 1000;
  });
}

// One target: the cut at `cut` on a copy of `source` by the program, the plain work of the same cut on a second copy,
// then the backup and restore of each. False when a step or the progress failed.
struct Timed {
  long long cut = 0;
  long long rawCut = 0;
  long long backup = 0;
  long long rawBackup = 0;
};

bool timeCut(const QString& source, const QDate& cut, bool full, Timed& timed) {
  testsupport::TestDatabase program(source), raw(source);
  const int aligned = alignBackDatedRows(program.db(), cut);
  alignBackDatedRows(raw.db(), cut);
  const qint64 ledgerRows = program.db().scalar(QStringLiteral("select count(*) from TOSTATOK")).toLongLong();
  program.db().commit();
  std::printf("  %s, %lld ledger rows, cut at %s (%d pairs re-dated to the cut)\n", full ? "the shop" : "a small shop",
              ledgerRows, qPrintable(cut.toString(Qt::ISODate)), aligned);

  admin::TrimInput input = admin::trimInputTexts(shell::MessageTable());
  input.cut = cut;
  input.today = QDate::currentDate();
  input.runTime = QTime(9, 0);
  input.firm = QStringLiteral("1");
  input.user = QStringLiteral("bench");
  input.progressEvery = kProgressEvery;
  Progress progress;
  admin::TrimOutcome outcome;
  timed.cut = micros([&] { outcome = admin::trimDatabase(program.db(), input, &progress); });
  if (!outcome.ok()) throw std::runtime_error(outcome.message.toStdString());
  progress.finish();
  std::printf("    %s\n", qPrintable(outcome.counts.join(QStringLiteral("; "))));
  for (const auto& [step, us] : progress.times)
    std::printf("      %s %8.2f s\n", qPrintable(admin::trimStepText(step).leftJustified(44)), us / 1e6);
  const bool everyStep = progress.steps.size() == 8;
  // A key range of progressEvery keys holds at most that many rows.
  const bool everyRows = progress.largestGap <= kProgressEvery;
  std::printf("    progress: %zu of 8 steps, %lld row reports, largest gap %lld rows (at most %lld): %s\n",
              progress.steps.size(), progress.reports, progress.largestGap, kProgressEvery,
              everyStep && everyRows ? "ok" : "FAILED");

  long long parts[4] = {};
  timed.rawCut = plainCut(raw.db(), input, parts);
  // The two copies hold the same rows after the cut: the ledger's, the kept rows' and the stocktakings'.
  const QString counts = QStringLiteral(
      "select (select count(*) from TOSTATOK) || ' ' || (select sum(FITOGO) from TOSTATOK) || ' ' || (select "
      "count(*) from TOSTATOK_LAST) || ' ' || (select sum(FITOGO) from TOSTATOK_LAST) || ' ' || (select count(*) "
      "from TOSTATOK_CLOSE) || ' ' || (select sum(coalesce(F1, 0) + coalesce(F6, 0) + coalesce(F12, 0)) from "
      "TOSTATOK_CLOSE) || ' ' || (select count(*) from "
      "TINVS) || ' ' || (select count(*) from TJRASCHOD) from RDB$DATABASE");
  const QString programRows = program.db().scalar(counts).toString();
  const QString rawRows = raw.db().scalar(counts).toString();
  program.db().commit();
  raw.db().commit();
  std::printf(
      "    raw: balances read and stocktakings written %.2f s, deletes %.2f s, balance rows %.2f s, kept rows %.2f s; "
      "rows left (ledger, its balances' sum, kept, their balances' sum, month closings, their keys' sum, "
      "stocktaking lines, sales) %s, the program's %s\n",
      parts[0] / 1e6, parts[1] / 1e6, parts[2] / 1e6, parts[3] / 1e6, qPrintable(rawRows), qPrintable(programRows));
  std::printf("    the cut %8.2f s; raw %8.2f s; ratio %5.2f\n", timed.cut / 1e6, timed.rawCut / 1e6,
              ratio(timed.cut, timed.rawCut));

  QTemporaryDir archive;
  const admin::BackupSettings settings{archive.path(), true, false};
  admin::BackupOutcome saved;
  timed.backup = micros([&] { saved = admin::backupAndRestoreTrimmed(program.db(), settings, {}); });
  if (!saved.ok) throw std::runtime_error(saved.message.toStdString());
  const QString rawPath = raw.path();
  raw.db().close();
  const QString rawBackup = archive.filePath("raw.fbk");
  const QString rawRestored = archive.filePath("raw.fdb");
  timed.rawBackup = micros([&] {
    gbak({"-b", "-g", rawPath, rawBackup});
    gbak({"-c", rawBackup, rawRestored});
  });
  std::printf("    backup and restore %8.2f s; gbak -b + gbak -c %8.2f s; ratio %5.2f\n", timed.backup / 1e6,
              timed.rawBackup / 1e6, ratio(timed.backup, timed.rawBackup));
  std::fflush(stdout);
  return everyStep && everyRows && rawRows == programRows;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  shell::keepPointInNumbers();
  constexpr double kCeiling = 10.0;
  bool ok = true;
  try {
    const bool full = benchtiming::fullRun();
    QTemporaryDir work;
    const QString source = work.filePath("source.fdb");
    {
      std::unique_ptr<testsupport::TestDatabase> made;
      if (full)
        made = std::make_unique<benchdata::ShopDatabase>();
      else {
        made = std::make_unique<testsupport::TestDatabase>();
        fillSmallShop(made->db());
      }
      made->db().close();
      if (!QFile::copy(made->path(), source)) throw std::runtime_error("cannot copy the database");
    }
    const quint32 seed = benchtiming::targetSeed();
    QRandomGenerator random(seed);
    std::printf("trimming_bench: %s; cuts about a year back, seed %u\n",
                full ? "the shop's copy" : "a small generated shop of two years", seed);
    std::printf(
        "raw side: plain SQL alone on a second copy, the ledger's triggers inactive: each pair's newest ledger row up "
        "to the cut by one grouped read, the stocktakings' headers and lines inserted one by one, deletes by date, "
        "the balance rows inserted one by one with their balance, the kept rows by a grouped insert and the month "
        "closings by one pass of a block over the grouped rows; gbak -b + "
        "gbak -c for the backup\n");
    std::vector<double> cuts;
    std::vector<double> backups;
    // Three cut dates in the full run, two in the test run: their spread is what they show.
    for (int target = 0; target < benchtiming::rounds(3, 1); ++target) {
      Timed timed;
      const QDate cut = QDate::currentDate().addYears(-1).addDays(random.bounded(-30, 31));
      if (!timeCut(source, cut, full, timed)) ok = false;
      cuts.push_back(ratio(timed.cut, timed.rawCut));
      backups.push_back(ratio(timed.backup, timed.rawBackup));
    }
    const benchtiming::Spread cutSpread = benchtiming::spread(cuts);
    const benchtiming::Spread backupSpread = benchtiming::spread(backups);
    std::printf("  %-34s ratio median %5.2f, worst %5.2f over %zu cuts (aim 1.5)\n", "the cut beside the raw work",
                cutSpread.median, cutSpread.worst, cuts.size());
    std::printf("  %-34s ratio median %5.2f, worst %5.2f over %zu cuts\n", "backup and restore beside gbak",
                backupSpread.median, backupSpread.worst, backups.size());
    ok = ok && cutSpread.worst < kCeiling && backupSpread.worst < kCeiling;
  } catch (const std::exception& error) {
    std::printf("trimming_bench failed: %s\n", error.what());
    return 2;
  }
  return ok ? 0 : 1;
}
