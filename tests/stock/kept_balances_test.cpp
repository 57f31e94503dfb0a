// Stock on a date from the kept balances, against the procedures that grouped the whole ledger (kept here as the
// reference) on random ledgers; the rebuild against the triggers; two desks posting the same goods at once.

#include "stock/kept_balances.h"
#include "catalog/catalog_reload.h"
#include "shell/db.h"
#include "shell/posting_unit.h"
#include "stock/stock_on_date.h"
#include "support/test_database.h"
#include "support/test_values.h"

#include <gtest/gtest.h>
#include <QDate>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTime>
#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

using shell::Db;

// The stock procedures as they were before the kept balances: the highest FID per goods (and warehouse) among the
// rows dated up to DT, by grouping the ledger. What the new ones must give, row for row.
const char* const kReferenceProcedures[] = {
    R"SQL(CREATE PROCEDURE REF_GETOSTATOK_A (FIRM VARCHAR(12), SKLAD INTEGER, DT DATE)
RETURNS (FID INTEGER, FNUMDOC CHAR(9), FDATE DATE, FTIME TIME, FTOVAR INTEGER, FKOL DOUBLE PRECISION, FUP INTEGER,
  FCENAZ DOUBLE PRECISION, FCENAR DOUBLE PRECISION, FSUMZS DOUBLE PRECISION, FSUMRS DOUBLE PRECISION, FNS INTEGER,
  FSCLAD INTEGER, FPFIRM CHAR(12), FKODOB INTEGER, FITOGO DOUBLE PRECISION, FDESCR CHAR(420), FGROUP INTEGER,
  FSHKOD2 CHAR(180), FKOD CHAR(6))
AS
  DECLARE VARIABLE LASTID INTEGER;
BEGIN
  FOR SELECT MAX(O.FID) FROM TOSTATOK O WHERE O.FSCLAD = :SKLAD AND O.FDATE <= :DT GROUP BY O.FTOVAR INTO :LASTID
  DO
  BEGIN
    SELECT O.FID, O.FNUMDOC, O.FDATE, O.FTIME, O.FTOVAR, O.FKOL, O.FUP, O.FCENAZ, O.FCENAR,
           COALESCE(O.FITOGO, 0) * COALESCE(O.FCENAZ, 0), COALESCE(O.FITOGO, 0) * COALESCE(O.FCENAR, 0),
           O.FNS, O.FSCLAD, O.FPFIRM, O.FKODOB, O.FITOGO, N.FDESCR, N.FGROUP, N.FSHKOD2, N.FKOD
      FROM TOSTATOK O LEFT JOIN TNOMENKL N ON N.FID = O.FTOVAR
     WHERE O.FID = :LASTID
      INTO :FID, :FNUMDOC, :FDATE, :FTIME, :FTOVAR, :FKOL, :FUP, :FCENAZ, :FCENAR, :FSUMZS, :FSUMRS,
           :FNS, :FSCLAD, :FPFIRM, :FKODOB, :FITOGO, :FDESCR, :FGROUP, :FSHKOD2, :FKOD;
    SUSPEND;
  END
END)SQL",
    R"SQL(CREATE PROCEDURE REF_GETOSTATOK_O (DT DATE)
RETURNS (FID INTEGER, FNUMDOC CHAR(9), FDATE DATE, FTIME TIME, FTOVAR INTEGER, FKOL DOUBLE PRECISION, FUP INTEGER,
  FCENAZ DOUBLE PRECISION, FCENAR DOUBLE PRECISION, FSUMZS DOUBLE PRECISION, FSUMRS DOUBLE PRECISION, FNS INTEGER,
  FSCLAD INTEGER, FPFIRM CHAR(12), FKODOB INTEGER, FITOGO DOUBLE PRECISION, FDESCR CHAR(420), FGROUP INTEGER,
  FSHKOD2 CHAR(180), FKOD CHAR(6))
AS
  DECLARE VARIABLE LASTID INTEGER;
BEGIN
  FOR SELECT MAX(O.FID) FROM TOSTATOK O WHERE O.FDATE <= :DT GROUP BY O.FSCLAD, O.FTOVAR INTO :LASTID
  DO
  BEGIN
    SELECT O.FID, O.FNUMDOC, O.FDATE, O.FTIME, O.FTOVAR, O.FKOL, O.FUP, O.FCENAZ, O.FCENAR,
           COALESCE(O.FITOGO, 0) * COALESCE(O.FCENAZ, 0), COALESCE(O.FITOGO, 0) * COALESCE(O.FCENAR, 0),
           O.FNS, O.FSCLAD, O.FPFIRM, O.FKODOB, O.FITOGO, N.FDESCR, N.FGROUP, N.FSHKOD2, N.FKOD
      FROM TOSTATOK O LEFT JOIN TNOMENKL N ON N.FID = O.FTOVAR
     WHERE O.FID = :LASTID
      INTO :FID, :FNUMDOC, :FDATE, :FTIME, :FTOVAR, :FKOL, :FUP, :FCENAZ, :FCENAR, :FSUMZS, :FSUMRS,
           :FNS, :FSCLAD, :FPFIRM, :FKODOB, :FITOGO, :FDESCR, :FGROUP, :FSHKOD2, :FKOD;
    SUSPEND;
  END
END)SQL",
    R"SQL(CREATE PROCEDURE REF_GETOSTATOK_GA (FIRM VARCHAR(12), SKLAD INTEGER, GRP INTEGER, DT DATE)
RETURNS (FID INTEGER, FNUMDOC CHAR(9), FDATE DATE, FTIME TIME, FTOVAR INTEGER, FKOL DOUBLE PRECISION, FUP INTEGER,
  FCENAZ DOUBLE PRECISION, FCENAR DOUBLE PRECISION, FSUMZS DOUBLE PRECISION, FSUMRS DOUBLE PRECISION, FNS INTEGER,
  FSCLAD INTEGER, FPFIRM CHAR(12), FKODOB INTEGER, FITOGO DOUBLE PRECISION, FDESCR CHAR(420), FKOD CHAR(6),
  FGROUP INTEGER, FSHKOD2 CHAR(180))
AS
  DECLARE VARIABLE GOODS INTEGER;
BEGIN
  FOR SELECT N.FID, N.FDESCR, N.FKOD, N.FGROUP, N.FSHKOD2 FROM TNOMENKL N WHERE N.FGROUP = :GRP
        INTO :GOODS, :FDESCR, :FKOD, :FGROUP, :FSHKOD2
  DO
  BEGIN
    FID = NULL;
    SELECT FIRST 1 O.FID, O.FNUMDOC, O.FDATE, O.FTIME, O.FTOVAR, O.FKOL, O.FUP, O.FCENAZ, O.FCENAR,
           COALESCE(O.FITOGO, 0) * COALESCE(O.FCENAZ, 0), COALESCE(O.FITOGO, 0) * COALESCE(O.FCENAR, 0),
           O.FNS, O.FSCLAD, O.FPFIRM, O.FKODOB, O.FITOGO
      FROM TOSTATOK O
     WHERE O.FTOVAR = :GOODS AND O.FSCLAD = :SKLAD AND O.FDATE + 0 <= :DT
     ORDER BY O.FTOVAR DESC, O.FSCLAD DESC, O.FID DESC
      INTO :FID, :FNUMDOC, :FDATE, :FTIME, :FTOVAR, :FKOL, :FUP, :FCENAZ, :FCENAR, :FSUMZS, :FSUMRS,
           :FNS, :FSCLAD, :FPFIRM, :FKODOB, :FITOGO;
    IF (FID IS NOT NULL) THEN
      SUSPEND;
  END
END)SQL",
    R"SQL(CREATE PROCEDURE REF_GETOSTATOK_ALT (DT DATE)
RETURNS (FID INTEGER, FNUMDOC CHAR(9), FDATE DATE, FTIME TIME, FTOVAR INTEGER, FKOL DOUBLE PRECISION, FUP INTEGER,
  FCENAZ DOUBLE PRECISION, FCENAR DOUBLE PRECISION, FSUMZS DOUBLE PRECISION, FSUMRS DOUBLE PRECISION, FNS INTEGER,
  FSCLAD INTEGER, FPFIRM CHAR(12), FKODOB INTEGER, FITOGO DOUBLE PRECISION, FCODEDOC SMALLINT)
AS
  DECLARE VARIABLE LASTID INTEGER;
BEGIN
  FOR SELECT MAX(O.FID) FROM TOSTATOK O WHERE O.FDATE <= :DT GROUP BY O.FSCLAD, O.FTOVAR INTO :LASTID
  DO
  BEGIN
    SELECT O.FID, O.FNUMDOC, O.FDATE, O.FTIME, O.FTOVAR, O.FKOL, O.FUP, O.FCENAZ, O.FCENAR, O.FSUMZS, O.FSUMRS,
           O.FNS, O.FSCLAD, O.FPFIRM, O.FKODOB, O.FITOGO, O.FCODEDOC
      FROM TOSTATOK O
     WHERE O.FID = :LASTID
      INTO :FID, :FNUMDOC, :FDATE, :FTIME, :FTOVAR, :FKOL, :FUP, :FCENAZ, :FCENAR, :FSUMZS, :FSUMRS,
           :FNS, :FSCLAD, :FPFIRM, :FKODOB, :FITOGO, :FCODEDOC;
    SUSPEND;
  END
END)SQL",
};

constexpr int kGoods = 7;         // goods 1..5 have cards, 6 and 7 are in the ledger only
constexpr int kWarehouses = 3;    // 1..3
constexpr int kFirstKey = 50000;  // keys below are free for rows inserted under existing ones
const QDate kStart(2024, 1, 1);   // the ledger's dates run over two years from here
constexpr int kDays = 730;

// Each row of a query as text, every column: doubles print exactly as the engine gave them, texts without their
// trailing blanks (the procedures give the long texts as VARCHAR, the grouping ones as CHAR, padded further).
using Rows = std::vector<std::string>;

QString withoutTrailingBlanks(QString value) {
  qsizetype end = value.size();
  while (end > 0 && value.at(end - 1) == u' ') --end;
  value.truncate(end);
  return value;
}

Rows readRows(Db& db, const QString& sql, const QVariantList& values = {}) {
  Rows rows;
  QSqlQuery q = db.exec(sql, values);
  while (Db::next(q)) {
    QString row;
    for (int i = 0; i < q.record().count(); ++i) {
      const QVariant v = q.value(i);
      row += (v.isNull()                         ? QStringLiteral("<null>")
              : v.typeId() == QMetaType::Double  ? QString::number(v.toDouble(), 'g', 17)
              : v.typeId() == QMetaType::QString ? withoutTrailingBlanks(v.toString())
                                                 : v.toString()) +
             u'|';
    }
    rows.push_back(text(row));
  }
  return rows;
}

class KeptBalances : public testing::Test {
 protected:
  void SetUp() override {
    for (int group : {1, 2})
      db.exec(QStringLiteral("insert into tpgroup (fid, fkod, fdescr) values (?, ?, ?)"),
              {group, QString::number(group), QStringLiteral("Группа %1").arg(group)});
    for (int goods = 1; goods <= 5; ++goods)
      db.exec(
          QStringLiteral("insert into tnomenkl (fid, fkod, fgroup, fdescr, fshkod2, fud) values (?, ?, ?, ?, ?, 0)"),
          {goods, QString::number(goods), goods % 2 + 1, QStringLiteral("Товар %1").arg(goods),
           QStringLiteral("ART-%1").arg(goods)});
    // Unprepared: the bodies' ":name" variables are no placeholders.
    QSqlQuery ddl(db.connection());
    for (const char* procedure : kReferenceProcedures)
      ASSERT_TRUE(ddl.exec(QString::fromUtf8(procedure))) << text(ddl.lastError().text());
    db.exec(QStringLiteral("set generator GEN_TOSTATOK_ID to %1").arg(kFirstKey));
    db.commit();
  }

  // As a document writer does: every column but FITOGO; a null key takes the generator's.
  void insertRow(const QVariant& key, int document, const QVariant& date, int goods, int warehouse, int direction,
                 double quantity, double price) {
    // The driver binds a null key as 0: leave the column out instead.
    db.exec(QStringLiteral("insert into tostatok (fid, fnumdoc, fdate, ftime, ftovar, fkol, fup, fcenaz, fcenar, "
                           "fsumzs, fsumrs, fns, fsclad, fpfirm, fkodob, fcodedoc) "
                           "values (%1, ?, ?, ?, ?, ?, 1, ?, ?, ?, ?, 1, ?, '1', ?, ?)")
                .arg(key.isNull() ? QStringLiteral("null") : QString::number(key.toInt())),
            {QString::number(document), date, QTime(10, 0), goods, quantity, price, price * 1.5, quantity * price,
             quantity * price * 1.5, warehouse, direction, direction == 0 ? 3 : direction});
  }

  // A seeded random ledger: documents posted day by day, some dated back, some with keys below existing ones,
  // documents deleted (with and without re-posting), rows moved in date, warehouse, goods and key, undated rows.
  // Returns the dates worth asking about.
  std::set<QDate> buildRandomLedger(unsigned seed, int operations) {
    std::mt19937 random(seed);
    const auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    std::set<QDate> dates;
    int today = 0;
    int document = 0;
    int lowKey = kFirstKey;
    std::vector<int> documents;
    const auto postDocument = [&](int number, int day) {
      const QVariant date = day < 0 ? QVariant(QMetaType(QMetaType::QDate)) : QVariant(kStart.addDays(day));
      if (day >= 0) dates.insert(kStart.addDays(day));
      for (int lines = 1 + below(3); lines > 0; --lines)
        insertRow(QVariant(QMetaType::fromType<int>()), number, date, 1 + below(kGoods), 1 + below(kWarehouses),
                  below(3), 1 + below(20), 10 + below(90));
    };
    for (int step = 0; step < operations; ++step) {
      const int kind = below(100);
      if (kind < 55) {  // today's document
        today = std::min(kDays - 1, today + below(4));
        documents.push_back(++document);
        postDocument(document, today);
      } else if (kind < 67) {  // posted now, dated back (up to a few months)
        documents.push_back(++document);
        postDocument(document, std::max(0, today - 1 - below(120)));
      } else if (kind < 70) {  // undated
        documents.push_back(++document);
        postDocument(document, -1);
      } else if (kind < 76) {  // opening rows under existing keys, as the trimming writes them
        const int day = below(today + 1);
        dates.insert(kStart.addDays(day));
        insertRow(--lowKey, ++document, kStart.addDays(day), 1 + below(kGoods), 1 + below(kWarehouses), 1,
                  1 + below(20), 10);
      } else if (kind < 86 && !documents.empty()) {  // a document re-posted: its rows deleted, written again
        const int number = documents[below(static_cast<int>(documents.size()))];
        db.exec(QStringLiteral("delete from tostatok where fnumdoc = ?"), {QString::number(number)});
        postDocument(number, below(today + 1));
      } else if (kind < 90 && !documents.empty()) {  // a document deleted
        const int at = below(static_cast<int>(documents.size()));
        db.exec(QStringLiteral("delete from tostatok where fnumdoc = ?"), {QString::number(documents[at])});
        documents.erase(documents.begin() + at);
      } else {  // maintenance rewrites a row
        const QVariant key = db.scalar(QStringLiteral("select first 1 skip ? fid from tostatok order by fid"),
                                       {below(std::max(1, document))});
        if (!key.isValid()) continue;
        switch (below(6)) {
          case 0: {
            const int day = below(kDays);
            dates.insert(kStart.addDays(day));
            db.exec(QStringLiteral("update tostatok set fdate = ? where fid = ?"), {kStart.addDays(day), key});
            break;
          }
          case 1:
            db.exec(QStringLiteral("update tostatok set fsclad = ? where fid = ?"), {1 + below(kWarehouses), key});
            break;
          case 2:
            db.exec(QStringLiteral("update tostatok set ftovar = ? where fid = ?"), {1 + below(kGoods), key});
            break;
          case 3:  // a new key, above or below the rest
            db.exec(QStringLiteral("update tostatok set fid = ? where fid = ?"),
                    {below(2) ? --lowKey : static_cast<int>(db.idCounter(QStringLiteral("GEN_TOSTATOK_ID"))), key});
            break;
          case 4:  // prices rewritten: the closings that are the row keep its values
            db.exec(QStringLiteral("update tostatok set fcenaz = fcenaz + 1, fcenar = fcenar + 2 where fid = ?"),
                    {key});
            break;
          default:
            db.exec(QStringLiteral("update tostatok set fitogo = fitogo + 1000 where fid = ?"), {key});
        }
      }
    }
    return dates;
  }

  // Every month's first, middle and last day, the rows' dates and the days before them, today, and dates before
  // the first row and far ahead.
  static std::vector<QDate> datesToAsk(const std::set<QDate>& rowDates) {
    std::set<QDate> dates = {QDate(1999, 12, 31), QDate(2023, 12, 31), QDate::currentDate(), QDate(2099, 1, 1)};
    for (QDate month(2024, 1, 1); month < QDate(2026, 3, 1); month = month.addMonths(1)) {
      dates.insert(month);
      dates.insert(month.addDays(14));
      dates.insert(month.addMonths(1).addDays(-1));
    }
    // Every third row date: the month dates already meet most of the rest.
    int n = 0;
    for (const QDate& date : rowDates)
      if (n++ % 3 == 0) {
        dates.insert(date);
        dates.insert(date.addDays(-1));
      }
    return {dates.begin(), dates.end()};
  }

  // Both tables of kept balances, every row.
  Rows keptRows() {
    Rows rows = readRows(db, QStringLiteral("select 'L', L.* from TOSTATOK_LAST L order by FSCLAD, FTOVAR"));
    const Rows months =
        readRows(db, QStringLiteral("select 'C', C.* from TOSTATOK_CLOSE C order by FSCLAD, FYEAR, FTOVAR"));
    rows.insert(rows.end(), months.begin(), months.end());
    const Rows goods = readRows(db, QStringLiteral("select 'G', G.* from TOSTATOK_GOODS G order by STOCK_TOVAR"));
    rows.insert(rows.end(), goods.begin(), goods.end());
    return rows;
  }

  // Each procedure against its reference on every date; stops after the first few differences.
  void expectSameAsReference(const std::vector<QDate>& dates) {
    struct Call {
      const char* procedure;
      QVariantList leading;  // the parameters before the date
    };
    std::vector<Call> calls = {{"GETOSTATOK_O", {}}, {"GETOSTATOK_ALT", {}}};
    for (int warehouse = 0; warehouse <= kWarehouses + 1; ++warehouse) {
      calls.push_back({"GETOSTATOK_A", {QStringLiteral("1"), warehouse}});
      if (warehouse >= 1 && warehouse <= kWarehouses)
        for (int group : {1, 2}) calls.push_back({"GETOSTATOK_GA", {QStringLiteral("1"), warehouse, group}});
    }
    // Each goods item's total over its warehouses is its kept rows summed, dated by the latest of them.
    EXPECT_EQ(readRows(db, QStringLiteral("select * from TOSTATOK_GOODS order by STOCK_TOVAR")),
              readRows(db, QStringLiteral("select FTOVAR, sum(FITOGO), max(coalesce(FDATE, date '9999-12-31')) "
                                          "from TOSTATOK_LAST group by FTOVAR order by FTOVAR")));
    int differences = 0;
    for (const QDate& date : dates)
      for (const Call& call : calls) {
        QVariantList values = call.leading;
        values << date;
        QStringList markers;
        for (int i = 0; i < values.size(); ++i) markers << QStringLiteral("?");
        const QString arguments = u'(' + markers.join(u',') + u')';
        const Rows expected =
            readRows(db, QStringLiteral("select * from REF_") + QLatin1String(call.procedure) + arguments, values);
        const Rows actual =
            readRows(db, QStringLiteral("select * from SP_") + QLatin1String(call.procedure) + arguments, values);
        if (actual == expected) continue;
        std::string shown;
        for (const QVariant& v : values) shown += text(v.toString()) + " ";
        EXPECT_EQ(actual, expected) << call.procedure << " " << shown;
        if (++differences == 3) return;
      }
    // The program's plain statement gives the same rows as the procedure, in goods order once sorted; no date, none.
    const stock::StockStatement undated = stock::stockOnDate(db, 1, QDate());
    EXPECT_EQ(readRows(db, undated.sql, undated.values), Rows{});
    for (const QDate& date : dates)
      for (int warehouse = 0; warehouse <= kWarehouses + 1; ++warehouse) {
        const stock::StockStatement plain = stock::stockOnDate(db, warehouse, date);
        const Rows expected =
            readRows(db, QStringLiteral("select * from REF_GETOSTATOK_A('1', ?, ?)"), {warehouse, date});
        const Rows actual =
            readRows(db, QStringLiteral("select * from (") + plain.sql + QStringLiteral(") order by 5"), plain.values);
        if (actual == expected) continue;
        EXPECT_EQ(actual, expected) << "stockOnDate " << warehouse << " " << text(date.toString(Qt::ISODate));
        if (++differences == 3) return;
      }
    // The sums' statement reads the closings' own values: they must be those of the rows.
    for (const QDate& date : dates)
      for (int warehouse = 0; warehouse <= kWarehouses + 1; ++warehouse) {
        const stock::StockStatement values = stock::stockValuesOnDate(db, warehouse, date);
        const Rows expected = readRows(
            db, QStringLiteral("select FTOVAR, FCENAZ, FCENAR, FITOGO from REF_GETOSTATOK_A('1', ?, ?) order by 1"),
            {warehouse, date});
        const Rows actual = readRows(db,
                                     QStringLiteral("select FTOVAR, FCENAZ, FCENAR, FITOGO from (") + values.sql +
                                         QStringLiteral(") order by 1"),
                                     values.values);
        if (actual == expected) continue;
        EXPECT_EQ(actual, expected) << "stockValuesOnDate " << warehouse << " " << text(date.toString(Qt::ISODate));
        if (++differences == 3) return;
      }
  }

  testsupport::TestDatabase database;
  Db& db = database.db();
};

// One seed a case, so that CTest runs them side by side.
class RandomLedger : public KeptBalances, public testing::WithParamInterface<unsigned> {};

TEST_P(RandomLedger, StockOnADateIsTheGroupedLedgers) {
  const std::vector<QDate> dates = datesToAsk(buildRandomLedger(GetParam(), 220));
  // Within the posting transaction (the kept rows are not committed yet), then as other workstations see it.
  if (GetParam() == 1) expectSameAsReference(dates);
  db.commit();
  expectSameAsReference(dates);
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomLedger, testing::Values(1u, 2u, 3u, 4u));

TEST_F(KeptBalances, DeletingEveryRowLeavesNothingKept) {
  buildRandomLedger(5, 150);
  db.commit();
  ASSERT_FALSE(keptRows().empty());
  // The trimming's "delete from tostatok where FID<=..." and the full clearing.
  const QVariant middle = db.scalar(QStringLiteral("select max(fid) / 2 + min(fid) / 2 from tostatok"));
  db.exec(QStringLiteral("delete from tostatok where fid <= ?"), {middle});
  expectSameAsReference(datesToAsk({}));
  db.exec(QStringLiteral("delete from tostatok where fid > 0 or fid <= 0"));
  EXPECT_EQ(keptRows(), Rows{});
}

TEST_F(KeptBalances, RebuildGivesWhatTheTriggersKept) {
  buildRandomLedger(6, 300);
  db.commit();
  const Rows kept = keptRows();
  ASSERT_FALSE(kept.empty());

  const stock::KeptBalanceCounts counts = stock::rebuildKeptBalances(db);
  EXPECT_EQ(keptRows(), kept);
  const qint64 goods = db.scalar(QStringLiteral("select count(*) from TOSTATOK_GOODS")).toLongLong();
  EXPECT_EQ(counts.pairs + counts.closingRows + goods, static_cast<qint64>(kept.size()));

  // From empty tables too, as after a load with the triggers inactive; and committed.
  db.exec(QStringLiteral("delete from TOSTATOK_CLOSE"));
  db.exec(QStringLiteral("delete from TOSTATOK_LAST"));
  db.exec(QStringLiteral("delete from TOSTATOK_GOODS"));
  db.commit();
  stock::rebuildKeptBalances(db);
  db.rollback();
  EXPECT_EQ(keptRows(), kept);
}

TEST_F(KeptBalances, RebuildInsideAPostingThatIsTakenBackChangesNothing) {
  buildRandomLedger(7, 60);
  db.exec(QStringLiteral("delete from TOSTATOK_CLOSE"));
  db.commit();
  {
    shell::PostingUnit outer(db);
    stock::rebuildKeptBalances(db);
    EXPECT_FALSE(keptRows().empty());
    // The rest of the posting keeps the goods' totals again.
    db.exec(QStringLiteral("insert into TOSTATOK (FDATE, FTOVAR, FKOL, FSCLAD, FKODOB, FCODEDOC) "
                           "values (?, 1, 2.5, 1, 1, 1)"),
            {QDate(2025, 6, 1)});
    EXPECT_EQ(readRows(db, QStringLiteral("select STOCK_TOVAR, STOCK_SUM from TOSTATOK_GOODS order by 1")),
              readRows(db, QStringLiteral("select FTOVAR, sum(FITOGO) from TOSTATOK_LAST group by 1 order by 1")));
  }
  EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from TOSTATOK_CLOSE")).toInt(), 0);
}

// The kept rows carry the goods' catalogue columns: every way the catalogue changes must reach them, as the join
// with the catalogue gave them before.
TEST_F(KeptBalances, CatalogueChangesReachTheStock) {
  buildRandomLedger(8, 150);
  db.commit();
  const std::vector<QDate> dates = {QDate(2024, 6, 15), QDate(2099, 1, 1)};
  struct Change {
    const char* what;
    const char* sql;
  };
  const Change changes[] = {
      {"renamed", "update tnomenkl set fdescr = 'Новое имя' where fid = 1"},
      {"kept columns at once", "update tnomenkl set fgroup = 7, fkod = 'K2', fshkod2 = null where fid = 2"},
      {"another column only", "update tnomenkl set fcenar = 99, fdescr = fdescr where fid = 3"},
      {"deleted", "delete from tnomenkl where fid = 5"},
      {"added for goods the ledger names",
       "insert into tnomenkl (fid, fkod, fdescr, fshkod2) values (6, '6', 'Ш', 'A')"},
      {"key moved onto ledger-only goods", "update tnomenkl set fid = 7 where fid = 2"},
      {"added under the key left", "insert into tnomenkl (fid, fkod, fdescr) values (2, '2b', 'Снова')"},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.what);
    db.exec(QString::fromUtf8(change.sql));
    expectSameAsReference(dates);
  }
  // A pair posted now takes the catalogue's columns; one whose goods the catalogue lacks, NULLs.
  insertRow(QVariant(QMetaType::fromType<int>()), 900, QDate(2025, 1, 1), 6, kWarehouses + 1, 1, 1, 10);
  insertRow(QVariant(QMetaType::fromType<int>()), 900, QDate(2025, 1, 1), 5, kWarehouses + 1, 1, 1, 10);
  expectSameAsReference(dates);
  db.commit();
  const Rows kept = keptRows();
  stock::rebuildKeptBalances(db);
  EXPECT_EQ(keptRows(), kept);

  // The bulk writers: the catalogue cleared (the ledger kept) and taken back from its own snapshot.
  const catalog::SnapshotFiles files =
      catalog::writeCatalogSnapshot(db, database.folder(), QDate(2025, 1, 1), QDate(2025, 1, 31));
  ASSERT_EQ(files.error, QString());
  catalog::clearCatalog(db, false);
  expectSameAsReference(dates);
  const catalog::ReloadResult reloaded = catalog::reloadGoods(db, files.goodsPath);
  ASSERT_EQ(reloaded.error, QString());
  EXPECT_EQ(keptRows(), kept);
  expectSameAsReference(dates);
}

// ---- two workstations ----

class TwoDesks : public KeptBalances {
 protected:
  void SetUp() override {
    KeptBalances::SetUp();
    shell::ConnectionParams params;
    params.databaseName = database.path();
    params.password = QStringLiteral("quartzfog");
    second.open(params);
  }

  static void post(Db& desk, int document, int goods, int direction, double quantity) {
    desk.exec(QStringLiteral("insert into tostatok (fnumdoc, fdate, ftovar, fkol, fsclad, fkodob, fcodedoc) "
                             "values (?, ?, ?, ?, 1, ?, 2)"),
              {QString::number(document), QDate(2025, 6, 1), goods, quantity, direction});
  }

  Db second;
};

TEST_F(TwoDesks, TheSecondPostingOfTheSameGoodsChainsFromTheRowTheFirstCommitted) {
  post(db, 1, 1, 1, 10);
  db.commit();

  // Both desks have started their transactions; the first posts a sale and commits.
  readRows(second, QStringLiteral("select * from SP_GETOSTATOK_A('1', 1, ?)"), {QDate(2025, 6, 1)});
  post(db, 2, 1, 2, 3);
  db.commit();

  // The second desk's transaction began before that sale; its posting still
  // chains from it: 10 - 3 - 4, never 10 - 4.
  post(second, 3, 1, 2, 4);
  second.commit();
  EXPECT_EQ(db.scalar(QStringLiteral("select fitogo from tostatok where fnumdoc = '3'")).toDouble(), 3.0);
  const Rows kept = keptRows();
  stock::rebuildKeptBalances(db);
  EXPECT_EQ(keptRows(), kept);
}

TEST_F(TwoDesks, OtherGoodsPostAtOnce) {
  post(db, 1, 1, 1, 10);
  post(second, 2, 2, 1, 5);
  db.commit();
  second.commit();
  EXPECT_EQ(readRows(db, QStringLiteral("select ftovar, fitogo from SP_GETOSTATOK_A('1', 1, ?)"), {QDate(2025, 6, 1)}),
            (Rows{"1|10|", "2|5|"}));
}

}  // namespace
