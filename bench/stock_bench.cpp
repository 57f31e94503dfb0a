// Times stock on a date from the kept balances on a shop-sized ledger, the ledger trigger's cost per insert against
// the trigger before the kept balances, and the rebuild of the kept balances.
#include "shell/db.h"
#include "stock/kept_balances.h"
#include "support/test_database.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <cstdio>
#include <functional>
#include <stdexcept>

namespace {

// Best of a few rounds, in microseconds.
qint64 best(const std::function<void()>& work, int rounds = 3) {
  qint64 result = -1;
  for (int i = 0; i < rounds; ++i) {
    QElapsedTimer timer;
    timer.start();
    work();
    const qint64 us = timer.nsecsElapsed() / 1000;
    if (result < 0 || us < result) result = us;
  }
  return result;
}

// Unprepared: the blocks' ":name" variables are no placeholders.
void execBlock(shell::Db& db, const QString& sql) {
  QSqlQuery query(db.connection());
  if (!query.exec(sql)) throw std::runtime_error(query.lastError().text().toStdString());
}

int fetchAll(shell::Db& db, const QString& sql, const QVariantList& values = {}) {
  QSqlQuery q = db.exec(sql, values);
  int rows = 0;
  while (shell::Db::next(q)) ++rows;
  return rows;
}

// 200,000 goods in 2,000 groups and `ledgerRows` ledger rows over two years in warehouses 1..3, about 240,000
// warehouse and goods pairs, 2% of the rows posted later with an older date; loaded with the triggers off.
void fill(shell::Db& db, int ledgerRows) {
  for (const char* trigger : {"TOSTATOK_BI", "TOSTATOK_AU", "TOSTATOK_AD"})
    db.exec(QStringLiteral("alter trigger %1 inactive").arg(QLatin1String(trigger)));
  db.commit();
  execBlock(db, QStringLiteral(
                    "execute block as declare i integer = 1; declare g integer; declare s integer; declare d date; "
                    "begin "
                    "while (i <= 2000) do begin insert into TPGROUP (FID, FKOD, FDESCR, FUD) "
                    "values (:i, :i, 'Группа ' || :i, 0); i = i + 1; end "
                    "i = 1; while (i <= 200000) do begin "
                    "insert into TNOMENKL (FID, FKOD, FGROUP, FDESCR, FIZM, FSHKOD, FUD, FSKLAD) values (:i, :i, "
                    "mod(:i, 2000) + 1, 'Товар ' || mod(:i * 7919, 200003), 'шт.', '46' || lpad(:i, 11, '0'), 0, "
                    "mod(:i, 3) + 1); i = i + 1; end "
                    "i = 1; while (i <= %1) do begin "
                    "g = mod(:i * 7919, 240000); "
                    "if (g < 200000) then begin g = g + 1; s = mod(g, 3) + 1; end "
                    "else begin g = (g - 200000) * 5 + 5; s = mod(g + 1, 3) + 1; end "
                    "d = dateadd(-730 + (:i * 730 / %1) day to current_date); "
                    "if (mod(:i, 50) = 7) then d = dateadd(- mod(:i, 61) day to d); "
                    "insert into TOSTATOK (FID, FNUMDOC, FDATE, FTIME, FTOVAR, FKOL, FUP, FCENAZ, FCENAR, FSUMZS, "
                    "FSUMRS, FNS, FSCLAD, FPFIRM, FKODOB, FITOGO, FCODEDOC) values (:i, :i, :d, '12:00', :g, 1, 1, "
                    "10, 15, 10, 15, 1, :s, '1', 1 + mod(:i, 2), mod(:i, 17), 1); "
                    "i = i + 1; end end")
                    .arg(ledgerRows));
  db.exec(QStringLiteral("set generator GEN_TOSTATOK_ID to %1").arg(ledgerRows));
  db.commit();
  for (const char* trigger : {"TOSTATOK_BI", "TOSTATOK_AU", "TOSTATOK_AD"})
    db.exec(QStringLiteral("alter trigger %1 active").arg(QLatin1String(trigger)));
  db.commit();
}

// 10,000 ledger rows of existing pairs, dated today, in one block; rolled back after the clock stops.
qint64 timeInserts(shell::Db& db) {
  qint64 result = -1;
  for (int round = 0; round < 3; ++round) {
    QElapsedTimer timer;
    timer.start();
    execBlock(db,
              QStringLiteral("execute block as declare i integer = 1; declare g integer; begin "
                             "while (i <= 10000) do begin g = mod(:i * 7919, 200000) + 1; "
                             "insert into TOSTATOK (FNUMDOC, FDATE, FTIME, FTOVAR, FKOL, FUP, FCENAZ, FCENAR, "
                             "FSUMZS, FSUMRS, FNS, FSCLAD, FPFIRM, FKODOB, FCODEDOC) values ('B', current_date, "
                             "'12:00', :g, 1, 1, 10, 15, 10, 15, 1, mod(:g, 3) + 1, '1', 2, 2); i = i + 1; end end"));
    const qint64 us = timer.nsecsElapsed() / 1000;
    db.rollback();
    if (result < 0 || us < result) result = us;
  }
  return result;
}

// The insert trigger as it was before the kept balances: the running balance only.
const char* const kOldTrigger =
    "CREATE TRIGGER TOSTATOK_BI_BEFORE FOR TOSTATOK ACTIVE BEFORE INSERT POSITION 0 AS "
    "DECLARE VARIABLE PREV DOUBLE PRECISION; "
    "BEGIN "
    "IF (NEW.FID IS NULL) THEN NEW.FID = GEN_ID(GEN_TOSTATOK_ID, 1); "
    "PREV = NULL; "
    "SELECT FIRST 1 T.FITOGO FROM TOSTATOK T WHERE T.FTOVAR = NEW.FTOVAR AND T.FSCLAD = NEW.FSCLAD "
    "AND T.FID < NEW.FID ORDER BY T.FTOVAR DESC, T.FSCLAD DESC, T.FID DESC INTO :PREV; "
    "PREV = COALESCE(PREV, 0); "
    "IF (NEW.FKODOB = 1) THEN NEW.FITOGO = PREV + COALESCE(NEW.FKOL, 0); "
    "ELSE IF (NEW.FKODOB = 2) THEN NEW.FITOGO = PREV - COALESCE(NEW.FKOL, 0); "
    "ELSE NEW.FITOGO = PREV; "
    "END";

// The stock procedures as they were: the ledger grouped by MAX(FID) on every call.
const char* const kOldProcedureA =
    "CREATE PROCEDURE OLD_GETOSTATOK_A (SKLAD INTEGER, DT DATE) RETURNS (FID INTEGER, FITOGO DOUBLE PRECISION, "
    "FDESCR CHAR(420)) AS DECLARE VARIABLE LASTID INTEGER; BEGIN "
    "FOR SELECT MAX(O.FID) FROM TOSTATOK O WHERE O.FSCLAD = :SKLAD AND O.FDATE <= :DT GROUP BY O.FTOVAR INTO :LASTID "
    "DO BEGIN SELECT O.FID, O.FITOGO, N.FDESCR FROM TOSTATOK O LEFT JOIN TNOMENKL N ON N.FID = O.FTOVAR "
    "WHERE O.FID = :LASTID INTO :FID, :FITOGO, :FDESCR; SUSPEND; END END";

void print(const char* what, qint64 us, int rows, qint64 rawUs, const char* raw) {
  std::printf("%-44s %8.3f s, %6d rows; %s %8.3f s; ratio %.1f\n", what, us / 1e6, rows, raw, rawUs / 1e6,
              rawUs > 0 ? static_cast<double>(us) / static_cast<double>(rawUs) : 0.0);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  const int ledgerRows = argc > 1 ? std::atoi(argv[1]) : 2500000;
  testsupport::TestDatabase database;
  shell::Db& db = database.db();

  // The copy writes its pages synchronously; a load of millions of rows does not need that.
  db.close();
  QProcess::execute(QStringLiteral("gfix"), {QStringLiteral("-write"), QStringLiteral("async"), database.path()});
  shell::ConnectionParams params;
  params.databaseName = database.path();
  params.password = QStringLiteral("quartzfog");
  db.open(params);

  QElapsedTimer timer;
  timer.start();
  fill(db, ledgerRows);
  std::printf("filled 200,000 goods and %d ledger rows in %.1f s\n", ledgerRows, timer.elapsed() / 1e3);

  timer.restart();
  const stock::KeptBalanceCounts counts = stock::rebuildKeptBalances(db);
  const qint64 rebuildMs = timer.elapsed();
  timer.restart();
  const int grouped = fetchAll(db, QStringLiteral("select FSCLAD, FTOVAR, max(FID) from TOSTATOK group by 1, 2"));
  const qint64 groupMs = timer.elapsed();
  std::printf(
      "rebuild of the kept balances: %.1f s for %lld pairs and %lld month-ends; "
      "grouping the ledger by pair (%d rows): %.1f s; ratio %.1f\n",
      rebuildMs / 1e3, static_cast<long long>(counts.pairs), static_cast<long long>(counts.monthEntries), grouped,
      groupMs / 1e3, static_cast<double>(rebuildMs) / std::max<qint64>(1, groupMs));

  const QDate today = QDate::currentDate();
  const QDate yearBack = today.addYears(-1);
  const QString rawOne = QStringLiteral(
      "select K.*, N.FDESCR, N.FGROUP, N.FSHKOD2, N.FKOD from TOSTATOK_LAST K "
      "left join TNOMENKL N on N.FID = K.FTOVAR where K.FSCLAD = 1");
  const QString rawAll = QStringLiteral(
      "select K.*, N.FDESCR, N.FGROUP, N.FSHKOD2, N.FKOD from TOSTATOK_LAST K left join TNOMENKL N on N.FID = "
      "K.FTOVAR");
  int rawOneRows = 0;
  int rawAllRows = 0;
  const qint64 rawOneUs = best([&] { rawOneRows = fetchAll(db, rawOne); });
  const qint64 rawAllUs = best([&] { rawAllRows = fetchAll(db, rawAll); });
  const char* const rawOneText = "kept rows of the warehouse with their goods";
  const char* const rawAllText = "all kept rows with their goods";
  std::printf("raw: %s %d rows, %s %d rows\n", rawOneText, rawOneRows, rawAllText, rawAllRows);

  // In the engine alone: every row made and counted, none sent to the program.
  int rows = 0;
  const auto count = [&](const QString& from, const QVariantList& values) {
    return db.scalar(QStringLiteral("select count(*) from ") + from, values).toInt();
  };
  const qint64 rawOneEngine = best([&] { rows = count(u'(' + rawOne + u')', {}); });
  const qint64 rawAllEngine = best([&] { rows = count(u'(' + rawAll + u')', {}); });
  const qint64 aTodayEngine = best([&] { rows = count(QStringLiteral("SP_GETOSTATOK_A('1', 1, ?)"), {today}); });
  print("in the engine: _A warehouse 1, today", aTodayEngine, rows, rawOneEngine, "raw");
  const qint64 aYearEngine = best([&] { rows = count(QStringLiteral("SP_GETOSTATOK_A('1', 1, ?)"), {yearBack}); });
  print("in the engine: _A warehouse 1, a year back", aYearEngine, rows, rawOneEngine, "raw");
  const qint64 oTodayEngine = best([&] { rows = count(QStringLiteral("SP_GETOSTATOK_O(?)"), {today}); });
  print("in the engine: _O, today", oTodayEngine, rows, rawAllEngine, "raw");
  const qint64 oYearEngine = best([&] { rows = count(QStringLiteral("SP_GETOSTATOK_O(?)"), {yearBack}); });
  print("in the engine: _O, a year back", oYearEngine, rows, rawAllEngine, "raw");

  // Fetched by the program, every column of every row.
  const QString a = QStringLiteral("select * from SP_GETOSTATOK_A('1', 1, ?)");
  const QString o = QStringLiteral("select * from SP_GETOSTATOK_O(?)");
  const qint64 aToday = best([&] { rows = fetchAll(db, a, {today}); });
  print("SP_GETOSTATOK_A warehouse 1, today", aToday, rows, rawOneUs, "raw");
  const qint64 aYear = best([&] { rows = fetchAll(db, a, {yearBack}); });
  print("SP_GETOSTATOK_A warehouse 1, a year back", aYear, rows, rawOneUs, "raw");
  const qint64 oToday = best([&] { rows = fetchAll(db, o, {today}); });
  print("SP_GETOSTATOK_O, today", oToday, rows, rawAllUs, "raw");
  const qint64 oYear = best([&] { rows = fetchAll(db, o, {yearBack}); });
  print("SP_GETOSTATOK_O, a year back", oYear, rows, rawAllUs, "raw");

  // The grouping procedure it replaces, once.
  {
    QSqlQuery ddl(db.connection());
    ddl.exec(QString::fromLatin1(kOldProcedureA));
    db.commit();
    const qint64 oldA =
        best([&] { rows = fetchAll(db, QStringLiteral("select * from OLD_GETOSTATOK_A(1, ?)"), {today}); }, 1);
    print("grouping SP_GETOSTATOK_A as before, today", oldA, rows, aToday, "kept");
  }

  // The insert trigger: 10,000 inserts with the kept balances, then with the old trigger alone.
  const qint64 newInserts = timeInserts(db);
  for (const char* trigger : {"TOSTATOK_BI", "TOSTATOK_AU", "TOSTATOK_AD"})
    db.exec(QStringLiteral("alter trigger %1 inactive").arg(QLatin1String(trigger)));
  {
    QSqlQuery ddl(db.connection());
    ddl.exec(QString::fromLatin1(kOldTrigger));
  }
  db.commit();
  const qint64 oldInserts = timeInserts(db);
  std::printf(
      "10,000 ledger inserts: with the kept balances %.3f s (%.1f us each), with the running balance "
      "alone %.3f s; ratio %.2f\n",
      newInserts / 1e6, newInserts / 1e4, oldInserts / 1e6,
      static_cast<double>(newInserts) / std::max<qint64>(1, oldInserts));

  // Ceilings at ten times the targets: a failure means something broke, not a slow machine.
  const bool ok = aToday < 5000000 && aYear < 5000000 && oToday < 10000000 && oYear < 10000000;
  return ok ? 0 : 1;
}
