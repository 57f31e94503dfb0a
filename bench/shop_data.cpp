/*
 * Builds the Firebird shop the benchmarks run on and checks a sample of it. The base load writes
 * the catalogue, then the ledger with its triggers and secondary indexes off, then works out the
 * kept balances and year totals from the finished ledger, so the order of these steps matters.
 * Services and documents are added to such a shop later, through fillOnce under a recipe text that
 * tells one content from another. Rows are computed from their keys by modular arithmetic inside
 * server-side blocks, so equal constants and dates give equal rows. Keys are written explicitly,
 * and the generators are then moved past them so that later inserts do not collide.
 */
#include "bench/shop_data.h"

#include "bench/shop_fills.h"
#include "reports/kept_totals.h"
#include "stock/kept_balances.h"

#include <QDate>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <cstdio>
#include <stdexcept>

namespace benchdata {

namespace {

// Prints the time since the previous call and restarts the timer, so each figure covers only the
// work between two calls. The flush shows progress at once during a long load.
void step(const char* what, QElapsedTimer& timer) {
  std::printf("  %-60s %6lld ms\n", what, static_cast<long long>(timer.restart()));
  std::fflush(stdout);
}

// Returns the first column as a list. Firebird pads names in its system tables with blanks, so
// they are trimmed before alterAll puts them in quotes.
QStringList names(shell::Db& db, const QString& sql) {
  QStringList result;
  QSqlQuery query = db.exec(sql);
  while (shell::Db::next(query)) result << query.value(0).toString().trimmed();
  return result;
}

// The ledger's own triggers and secondary indexes, so the load can run
// without them and the indexes be built once at the end.
QStringList ledgerTriggers(shell::Db& db) {
  // Lists only user triggers that are active now. One that was already inactive stays off the list
  // and so is not switched on after the load.
  return names(db, QStringLiteral("select rdb$trigger_name from rdb$triggers where rdb$relation_name = 'TOSTATOK' "
                                  "and coalesce(rdb$system_flag, 0) = 0 and coalesce(rdb$trigger_inactive, 0) = 0"));
}

QStringList secondaryIndexes(shell::Db& db, const QString& table) {
  // Indexes behind a primary, unique or foreign key are left out, as Firebird does not let them be
  // made inactive. Those already inactive are skipped too, so the later activation restores just
  // what was switched off.
  return names(db, QStringLiteral("select i.rdb$index_name from rdb$indices i where i.rdb$relation_name = '%1' "
                                  "and coalesce(i.rdb$index_inactive, 0) = 0 and not exists (select 1 from "
                                  "rdb$relation_constraints c where c.rdb$index_name = i.rdb$index_name)")
                       .arg(table));
}

QStringList ledgerIndexes(shell::Db& db) { return secondaryIndexes(db, QStringLiteral("TOSTATOK")); }

// Runs one statement per name, such as alter index "NAME" inactive, and commits, because Firebird
// carries out such changes at the commit. The load that follows depends on the new state.
void alterAll(shell::Db& db, const QString& kind, const QStringList& objects, const QString& state) {
  for (const QString& name : objects) db.exec(QStringLiteral("alter %1 \"%2\" %3").arg(kind, name, state));
  db.commit();
}

// Catalogue: groups, goods, extra barcodes, warehouses.
void fillCatalogue(shell::Db& db) {
  // A traced item: goods 150 gets barcode 4600000000150, price 10 + 150 + 0.5 = 160.5 and purchase
  // price 157.25. It has 'marka;' as a multiple of 3 and FUD 1 as a multiple of 50. Names are
  // scattered by the multiplication with 7919, so name order differs from key order. Extra
  // barcodes go to the goods in turn from key 1, starting again when the goods run out.
  db.exec(
      QStringLiteral(
          "execute block as declare i integer = 1; begin "
          "while (i <= %1) do begin insert into TPGROUP (FID, FKOD, FDESCR, FUD) values (:i, :i, 'Группа ' || :i, 0); "
          "i = i + 1; end "
          "i = 1; while (i <= %2) do begin "
          "insert into TNOMENKL (FID, FKOD, FGROUP, FDESCR, FIZM, FKOLUP, FSHKOD, FSROK, FUD, FSKLAD, FCENAR, FCENAZ, "
          "FDEL) values (:i, :i, mod(:i, %1) + 1, 'Товар ' || mod(:i * 7919, 200003), 'шт.', 1, "
          "'46' || lpad(:i, 11, '0'), iif(mod(:i, 3) = 0, 'marka;', '_'), iif(mod(:i, 50) = 0, 1, 0), mod(:i, 3) + 1, "
          "10 + mod(:i, 990) + 0.5, 7 + mod(:i, 990) + 0.25, 0); "
          "i = i + 1; end "
          "i = 1; while (i <= %3) do begin "
          "insert into TSHKOD (FID, FKOD, FSHKOD) values (:i, mod(:i - 1, %2) + 1, '47' || lpad(:i, 11, '0')); "
          "i = i + 1; end "
          "i = 1; while (i <= %4) do begin "
          "insert into TSKLAD (FID, FKOD, FDESCR, FMOL) values (:i, :i, 'Склад ' || :i, ''); i = i + 1; end "
          "end")
          .arg(kGroups)
          .arg(kGoods)
          .arg(kExtraBarcodes)
          .arg(kWarehouses));
  // The rows above brought their own keys, so the generators still stand where they were. Each is
  // set to the last key written, and the next one drawn is one higher.
  db.exec(QStringLiteral("set generator GEN_TPGROUP_ID to %1").arg(kGroups));
  db.exec(QStringLiteral("set generator GEN_TNOMENKL_ID to %1").arg(kGoods));
  db.exec(QStringLiteral("set generator GEN_TSHKOD to %1").arg(kExtraBarcodes));
  db.exec(QStringLiteral("set generator GEN_TSKLAD_ID to %1").arg(kWarehouses));
  db.commit();
}

// The ledger, written pair by pair (goods item, warehouse) with its running
// balance carried in a variable: one pass, no trigger. Every goods item moves
// in its home warehouse, every fifth also in the next one; 4 to 17 movements
// a pair, spread over the days, one a day at most. The key orders the rows by
// day (day * 1,000,000 + goods * 4 + warehouse), so the key order is the
// order of posting; one movement in fifty carries an older date than its day
// (a document posted later with an earlier date). The first movement is a
// receipt; then sales, some receipts and some stocktaking rows (balance kept).
void fillLedger(shell::Db& db) {
  // Goods 1 starts in warehouse 2 with r = 4 + mod(59, 14) = 7 movements: a receipt of 11, a
  // receipt of 12 (balance 23), a sale of 1 (balance 22), and so on. Each movement has its own
  // stretch of span days, so keys rise within a pair. The warehouse is at most 3, which fits under
  // the factor 4; goods keys must stay below 250,000, or the key would run into the next day's
  // range. The row limit can end the fill in the middle of a pair.
  db.exec(
      QStringLiteral(
          "execute block as "
          "declare g integer = 1; declare s integer; declare p integer; declare r integer; declare j integer; "
          "declare span integer; declare dy integer; declare dt date; declare kind integer; declare kol double "
          "precision; "
          "declare bal double precision; declare price double precision; declare n integer = 0; "
          "declare base date; "
          "begin "
          "base = current_date - %3; "
          "while (g <= %1 and n < %2) do begin "
          "  p = 0; "
          "  while (p < iif(mod(g, 5) = 0, 2, 1) and n < %2) do begin "
          "    s = mod(g + p, 3) + 1; "
          "    r = 4 + mod(g * 37 + s * 11, 14); span = %4 / r; price = 10 + mod(g, 990) + 0.5; "
          "    j = 0; bal = 0; "
          "    while (j < r and n < %2) do begin "
          "      dy = j * span + mod(g * 13 + j * 7 + s, span); "
          "      dt = base + dy; "
          "      if (j > 0 and mod(g * 7 + j * 3 + s, 50) = 0) then dt = maxvalue(base, dt - 1 - mod(g + j, 60)); "
          "      if (j = 0) then kind = 1; "
          "      else if (mod(g * 3 + j * 7, 10) = 0) then kind = 1; "
          "      else if (mod(g * 3 + j * 7, 10) = 9) then kind = 0; "
          "      else kind = 2; "
          "      if (kind = 1) then kol = 10 + mod(g + j, 30); "
          "      else if (kind = 2) then kol = 1 + mod(g + j, 3); "
          "      else kol = bal; "
          "      if (kind = 1) then bal = bal + kol; else if (kind = 2) then bal = bal - kol; "
          "      insert into TOSTATOK (FID, FNUMDOC, FDATE, FTIME, FTOVAR, FKOL, FUP, FCENAZ, FCENAR, FSUMZS, FSUMRS, "
          "        FNS, FSCLAD, FPFIRM, FKODOB, FITOGO, FCODEDOC) values (:dy * 1000000 + :g * 4 + :s, :dy + 1, :dt, "
          "        '12:00:00', :g, :kol, 1, :price - 3.25, :price, :kol * (:price - 3.25), :kol * :price, 1, :s, '1', "
          "        :kind, :bal, iif(:kind = 1, 1, iif(:kind = 2, 2, 3))); "
          "      n = n + 1; j = j + 1; "
          "    end "
          "    p = p + 1; "
          "  end "
          "  g = g + 1; "
          "end "
          "end")
          .arg(kGoods)
          .arg(kLedgerRows)
          .arg(kLedgerDays - 1)
          .arg(kLedgerDays));
  // The keys have gaps, so the generator follows the highest key and not the number of rows. Later
  // movements must get higher keys, since the newest row is found by key.
  const qint64 top = db.scalar(QStringLiteral("select max(FID) from TOSTATOK")).toLongLong();
  db.exec(QStringLiteral("set generator GEN_TOSTATOK_ID to %1").arg(top));
  db.commit();
}

// The kept balances of a goods item's pairs against the grouping rule: the
// newest row by key overall, and the newest dated up to each of a few dates
// (this month, last month, a year back, before the ledger's first day); and
// the catalogue columns they carry against the catalogue.
void checkKeptSample(shell::Db& db, int goods) {
  const QDate today = QDate::currentDate();
  // The ledger begins kLedgerDays - 1 days back and older dates are cut off there, so the last
  // date here lies before any row: both sides must then answer null.
  const QDate dates[] = {today,
                         today.addDays(-1),
                         today.addMonths(-1),
                         today.addYears(-1),
                         today.addDays(-(kLedgerDays - 5)),
                         today.addDays(-kLedgerDays - 1)};
  // Goes through warehouses the item never moved in as well; there both sides are null, which
  // counts as agreement.
  for (int warehouse = 1; warehouse <= kWarehouses; ++warehouse) {
    const QVariantList pair = {warehouse, goods};
    const QVariant newest =
        db.scalar(QStringLiteral("select max(FID) from TOSTATOK where FSCLAD = ? and FTOVAR = ?"), pair);
    const QVariant kept =
        db.scalar(QStringLiteral("select FID from TOSTATOK_LAST where FSCLAD = ? and FTOVAR = ?"), pair);
    // Null is compared apart from the number because toInt turns a null into 0.
    bool same = newest.isNull() == kept.isNull() && newest.toInt() == kept.toInt();
    for (const QDate& date : dates) {
      if (!same) break;
      // The highest key among rows dated up to the day wins, not the latest date. A row posted on
      // day 100 but dated day 70 is the answer for day 80, even beside a row posted and dated on
      // day 75.
      const QVariant expected =
          db.scalar(QStringLiteral("select max(FID) from TOSTATOK where FSCLAD = ? and FTOVAR = ? and FDATE <= ?"),
                    {warehouse, goods, date});
      // The procedure's answer for the same warehouse, goods item and date has to name the same
      // ledger row as the plain query above.
      const QVariant actual =
          db.scalar(QStringLiteral("execute procedure SP_OSTATOK_ID(?, ?, ?)"), {warehouse, goods, date});
      same = expected.isNull() == actual.isNull() && expected.toInt() == actual.toInt();
    }
    if (!same)
      throw std::runtime_error("goods " + std::to_string(goods) + ", warehouse " + std::to_string(warehouse) +
                               ": the kept balances break the grouping rule");
  }
  // "is distinct from" treats two nulls as equal and a null beside a value as a difference. The
  // left join keeps a kept row whose goods item is gone, so its filled columns show up as
  // differing.
  const QVariant stale = db.scalar(
      QStringLiteral("select count(*) from TOSTATOK_LAST K left join TNOMENKL N on N.FID = K.FTOVAR where K.FTOVAR = ? "
                     "and (K.FDESCR is distinct from N.FDESCR or K.FGROUP is distinct from N.FGROUP or K.FSHKOD2 is "
                     "distinct from N.FSHKOD2 or K.FKOD is distinct from N.FKOD)"),
      {goods});
  if (stale.toInt() != 0)
    throw std::runtime_error("goods " + std::to_string(goods) + ": the kept rows' catalogue columns differ");
}

// A sample of pairs walked in key order against the trigger's rule: the
// balance of the row below by key, plus FKOL in, minus FKOL out, else kept;
// and their kept balances.
void checkLedgerSample(shell::Db& db) {
  // The fill stops at the row limit, but would end earlier if the goods ran out first; that case
  // is caught here.
  const qint64 rows = db.scalar(QStringLiteral("select count(*) from TOSTATOK")).toLongLong();
  if (rows != kLedgerRows)
    throw std::runtime_error("the ledger holds " + std::to_string(rows) + " rows, not " + std::to_string(kLedgerRows));
  // The fixed seed checks the same goods on each run.
  QRandomGenerator random(20261212);
  for (int i = 0; i < 300; ++i) {
    // Gives keys from 1 to kGoods - 10,000. The fill goes up through the goods until the row limit
    // is reached, so the highest keys may have no movements, and an item without rows is an error
    // below.
    const int goods = 1 + static_cast<int>(random.bounded(kGoods - 10'000));
    // Sorted by warehouse and then key, so each pair's movements come together and in their order
    // of posting.
    QSqlQuery walk = db.exec(
        QStringLiteral("select FSCLAD, FKODOB, FKOL, FITOGO from TOSTATOK where FTOVAR = ? order by FSCLAD, FID"),
        {goods});
    // No warehouse has this number, so the first row starts a new pair; if it is still -1 after
    // the walk, there were no rows.
    int warehouse = -1;
    double balance = 0;
    while (shell::Db::next(walk)) {
      // Each warehouse has its own running balance, starting from zero.
      if (walk.value(0).toInt() != warehouse) {
        warehouse = walk.value(0).toInt();
        balance = 0;
      }
      // Kind 1 adds and kind 2 takes away; a stocktaking row, kind 0, leaves the balance as it
      // was.
      const int kind = walk.value(1).toInt();
      if (kind == 1) balance += walk.value(2).toDouble();
      if (kind == 2) balance -= walk.value(2).toDouble();
      // Compared exactly although these are doubles: the fill writes whole quantities only, so the
      // sums have no rounding.
      if (walk.value(3).toDouble() != balance)
        throw std::runtime_error("goods " + std::to_string(goods) + ": the ledger's balance breaks the rule");
    }
    if (warehouse < 0) throw std::runtime_error("goods " + std::to_string(goods) + " has no ledger rows");
    checkKeptSample(db, goods);
  }
}

}  // namespace

// Fetches rows without summing or grouping them, which gives the bare cost of reading. The ledger
// and the yearly tables are limited by the period, the others are read whole.
void readKeptTotalsRowsPlainly(shell::Db& db, const QDate& today) {
  // The first day of the previous month: 15 March gives 1 February. In January it falls in
  // December, so the year used below is then the previous one.
  const QDate periodStart = QDate(today.year(), today.month(), 1).addMonths(-1);
  // Steps through the result to its end and touches the first column of each row, keeping nothing.
  const auto readAll = [&](const QString& sql, const QVariantList& values) {
    QSqlQuery q = db.exec(sql, values);
    while (shell::Db::next(q)) q.value(0);
  };
  readAll(QStringLiteral("select * from TOSTATOK where FDATE >= ?"), {periodStart});
  readAll(QStringLiteral("select * from TOSTATOK_LAST"), {});
  readAll(QStringLiteral("select * from TOSTATOK_GOODS"), {});
  readAll(QStringLiteral("select * from TOSTATOK_CLOSE where FYEAR = ?"), {periodStart.year()});
  // Takes the period's year and those after it, as in January the period spans two years.
  readAll(QStringLiteral("select * from TOSTATOK_YEAR where FYEAR >= ?"), {periodStart.year()});
  readAll(QStringLiteral("select * from TJPRICHOD"), {});
  readAll(QStringLiteral("select * from TJRASCHOD"), {});
  readAll(QStringLiteral("select * from TJOURNAL_DAYS"), {});
}

QString shopDatabasePath() {
  // A variable that is unset and one that is empty both lead to the path fixed at build time.
  const QString fromEnvironment = qEnvironmentVariable("DERADO7RE_SHOP_DB");
  return fromEnvironment.isEmpty() ? QStringLiteral(DERADO7RE_SHOP_DB_DEFAULT) : fromEnvironment;
}

// Expects the catalogue and ledger tables to be empty, since keys are written from 1 up. It
// commits step by step, so an exception leaves the steps finished before it in the database.
void generateShopData(shell::Db& db) {
  QElapsedTimer timer;
  timer.start();
  // The goods list's order indexes (both ways, every grid column) are built
  // once after the load: kept up row by row they make it many times slower.
  const QStringList goodsIndexes = secondaryIndexes(db, QStringLiteral("TNOMENKL"));
  alterAll(db, QStringLiteral("index"), goodsIndexes, QStringLiteral("inactive"));
  fillCatalogue(db);
  // Making an index active builds it from the rows present, in one go.
  alterAll(db, QStringLiteral("index"), goodsIndexes, QStringLiteral("active"));
  step("catalogue: groups, goods, extra barcodes, warehouses", timer);
  // Both lists are read while the objects are still active: the queries skip inactive ones, so
  // after the switch-off they would find nothing to restore.
  const QStringList triggers = ledgerTriggers(db);
  const QStringList indexes = ledgerIndexes(db);
  // The fill writes each balance itself, so the triggers are not needed for it and must not act on
  // its rows.
  alterAll(db, QStringLiteral("trigger"), triggers, QStringLiteral("inactive"));
  alterAll(db, QStringLiteral("index"), indexes, QStringLiteral("inactive"));
  fillLedger(db);
  step("ledger rows with their balances", timer);
  alterAll(db, QStringLiteral("index"), indexes, QStringLiteral("active"));
  alterAll(db, QStringLiteral("trigger"), triggers, QStringLiteral("active"));
  step("ledger indexes built", timer);
  // The rows came in with the ledger's triggers off, so whatever is derived from them has to be
  // worked out now, from the complete ledger.
  stock::rebuildKeptBalances(db);
  reports::rebuildGoodsYearTotals(db);
  // Committed here: the database is closed after the sample's reads, and a
  // close takes back what is not committed.
  db.commit();
  step("kept balances and the goods' year totals rebuilt from the ledger", timer);
  // Throws when a rule is broken. The data is committed by then, so the exception is what tells
  // the caller that the shop cannot be used.
  checkLedgerSample(db);
  step("a sample of the ledger and its kept balances checked against the rules", timer);
}

namespace {

// The services, their clients and masters; then the documents.
QStringList servicesStatements() {
  return {
      QStringLiteral(
          "execute block as declare i integer = 1; begin "
          "while (i <= 50) do begin insert into TGUSLUGA (FID, FDESCR, FUD) values (:i, 'Группа услуг ' || :i, 0); "
          "i = i + 1; end "
          "i = 1; while (i <= %1) do begin "
          "insert into TUSLUGA (FID, FDATE, FDESCR, FSHKOD, FDOPF, FCENA, FGROUP, FUD, FMAXSKIDKA, FFIRM) values (:i, "
          "current_date, 'Услуга ' || mod(:i * 7919, 20011), '29' || lpad(:i, 11, '0'), 'tarif-' || mod(:i, 10) || "
          "';', "
          "100 + mod(:i, 900) + 0.5, mod(:i, 50) + 1, 0, mod(:i, 20), 1); "
          "i = i + 1; end "
          "i = 1; while (i <= %2) do begin "
          "insert into TVIP (FID, FOBJECT, FSHORTNAME, FSHKOD, FSKIDKA, FUD, FSKIDKAM, DOC8, FSCHET) values (:i, "
          "'V' || :i, 'Клиент ' || mod(:i * 131, 5003), '28' || lpad(:i, 11, '0'), mod(:i, 15), 0, 0, mod(:i, 10), "
          "1000000); i = i + 1; end "
          "i = 1; while (i <= %3) do begin "
          "insert into TMASTERS (FID, FFIO, FFIRM, FUD) values (:i, 'Мастер ' || :i, 1, 0); i = i + 1; end "
          "end")
          .arg(kServices)
          .arg(kServiceClients)
          .arg(kServiceMasters),
      // Documents over the last year, every other one with a second line.
      QStringLiteral(
          "execute block as declare i integer = 1; declare line integer = 1; begin "
          "while (i <= %1) do begin "
          "insert into TJUSLUGA (FID, FFIRM, FCLIENT, FTIME, FDATE, FSUM, FKO, FMAST) values (:i, 1, "
          "mod(:i, %2) + 1, '10:00:00', current_date - mod(:i, 365), 200 + mod(:i, 900), mod(:i, 4) + 1, "
          "mod(:i, %3) + 1); "
          "insert into TDDUSLUGA (FID, FNUMDOC, FUSLUGA, FDATE, FTIME, FDESCR, FCENA, FGROUP, FMAXSKIDKA, FFIRM, "
          "FCLIENT, FMAST) values (:line, :i, mod(:i, %4) + 1, current_date - mod(:i, 365), '10:00:00', "
          "'Услуга', 100, 1, 0, 1, mod(:i, %2) + 1, mod(:i, %3) + 1); line = line + 1; "
          "if (mod(:i, 2) = 0) then begin "
          "insert into TDDUSLUGA (FID, FNUMDOC, FUSLUGA, FDATE, FTIME, FDESCR, FCENA, FGROUP, FMAXSKIDKA, FFIRM, "
          "FCLIENT, FMAST) values (:line, :i, mod(:i * 7, %4) + 1, current_date - mod(:i, 365), '10:00:00', "
          "'Услуга', 100, 1, 0, 1, mod(:i, %2) + 1, mod(:i, %3) + 1); line = line + 1; end "
          "i = i + 1; end end")
          .arg(kServiceDocuments)
          .arg(kServiceClients)
          .arg(kServiceMasters)
          .arg(kServices)};
}

void writeServices(shell::Db& db, const QStringList& statements) {
  for (const QString& statement : statements) db.exec(statement);
  // The last key each table received. Every other document has a second line, so 1000 documents
  // give 1000 * 3 / 2 = 1500 lines. These numbers must follow any change to the statements.
  const QList<std::pair<const char*, int>> generators{{"GEN_TGUSLUGA_ID", 50},
                                                      {"GEN_TUSLUGA_ID", kServices},
                                                      {"GEN_TVIP_ID", kServiceClients},
                                                      {"GEN_TMASTERS_ID", kServiceMasters},
                                                      {"GEN_TJUSLUGA_ID", kServiceDocuments},
                                                      {"GEN_TDDUSLUGA_ID", kServiceDocuments * 3 / 2}};
  // Moves each generator by the distance to its target, which lands on it from any starting value:
  // from 7 to 50 the step is 43.
  for (const auto& [generator, top] : generators)
    // Fetched: a select of the generator moves it only when its row is read.
    db.scalar(QStringLiteral("select gen_id(%1, %2 - gen_id(%1, 0)) from rdb$database")
                  .arg(QString::fromLatin1(generator))
                  .arg(top));
  db.commit();
}

}  // namespace

// The recipe holds the day and the full text of the statements, so a new day or a changed
// statement makes a different recipe.
void addServices(shell::Db& db) {
  const QStringList statements = servicesStatements();
  // The documents are dated back from the day they are written.
  const QByteArray recipe =
      "services " + QDate::currentDate().toString(Qt::ISODate).toLatin1() + ' ' + statements.join(u'\n').toUtf8();
  // The rows go into the connection handed to the function, which is why it does not use the outer
  // one.
  fillOnce(db, recipe, [&statements](shell::Db& filled) { writeServices(filled, statements); });
}

namespace {

// Writes sales of three lines and receipts of ten, each with a document row and a journal row
// sharing key, number and sums. Dates are spread evenly by whole division: with 1000 sales over 30
// days, sale 500 falls on day 15 and sale 999 on day 29, so none reaches first + days.
void writeDocuments(shell::Db& db, int sales, int receipts, const QDate& first, int days) {
  // The first free keys, one above each generator. The generators are moved only at the end, so
  // nothing else may draw from them in the meantime.
  const qint64 sale = db.generatorValue(QStringLiteral("GEN_TDRASCHOD_ID")) + 1;
  // Sale i takes three line keys from here, at i * 3 + j: the third sale (i = 2) has offsets 6 to
  // 8.
  const qint64 saleLine = db.generatorValue(QStringLiteral("GEN_TDDRASCHOD_ID")) + 1;
  const qint64 receipt = db.generatorValue(QStringLiteral("GEN_TDPRICHOD_ID")) + 1;
  const qint64 receiptLine = db.generatorValue(QStringLiteral("GEN_TDDPRICHOD_ID")) + 1;
  // One statement per family: the lines' sums add up to the journal's.
  db.exec(
      QStringLiteral(
          "execute block (k0 integer = ?, l0 integer = ?, n integer = ?, first_day date = ?, days integer = ?, "
          "goods integer = ?, warehouses integer = ?) as "
          "declare i integer = 0; declare j integer; declare k integer; declare num char(9); declare dt date; "
          "declare g integer; declare p double precision; declare sz double precision; declare sr double precision; "
          "begin while (i < n) do begin "
          "  k = k0 + i; num = k; dt = first_day + (i * days) / n; sz = 0; sr = 0; j = 0; "
          "  while (j < 3) do begin "
          "    g = mod(k * 7 + j * 104729, goods) + 1; p = 10 + mod(g, 500) + 0.25; "
          "    insert into TDDRASCHOD (FID, FNUMDOC, FNS, FTOVAR, FDESCR, FIZM, FUP, FKOL, FCENAR, FSUMRS, FCENAZ, "
          "      FSUMZS, FSKIDKAD, FKOD) values (:l0 + :i * 3 + :j, :num, :j + 1, :g, 'Товар', 'шт.', 0, 1, :p, :p, "
          "      :p - 3, :p - 3, mod(:k + :j, 3), :g); "
          "    sz = sz + p - 3; sr = sr + p; j = j + 1; end "
          "  insert into TDRASCHOD (FID, FNUMDOC, FSUMZ, FSUMR, FDATE, FTIME, FFIRM, FSCLAD, FPORDER, FOSN, FAVTOR, "
          "    FPFIRM, FUD) values (:k, :num, :sz, :sr, :dt, '12:00:00', '0', mod(:k, :warehouses) + 1, 0, '', '', "
          "    '1', 0); "
          "  insert into TJRASCHOD (FID, FNUMDOC, FSUMZ, FSUMR, FDATE, FTIME, FREG1, FREG2, FREG3, FREG4, FPFIRM, "
          "    FUD, FDOCKASS, FSKLAD, FNUMFR, FBEZNAL) values (:k, :num, :sz, :sr, :dt, '12:00:00', "
          "    iif(mod(:k, 50) = 0, 0, 1), iif(mod(:k, 10) = 0, 1, 0), 0, 0, '1', 0, 0, mod(:k, :warehouses) + 1, "
          "    '', 0); "
          "  i = i + 1; end end"),
      {sale, saleLine, sales, first, days, kGoods, kWarehouses});
  // The same pattern with ten lines of 5 units. For goods 150 the price is 10 + 150 + 0.25 =
  // 160.25 and the purchase price 157.25, so the line adds 801.25 and 786.25 to the two sums. In
  // the journal FREG2 is 1 for keys ending in 7, 3 for keys ending in 9 and otherwise 0.
  db.exec(
      QStringLiteral(
          "execute block (k0 integer = ?, l0 integer = ?, n integer = ?, first_day date = ?, days integer = ?, "
          "goods integer = ?, warehouses integer = ?) as "
          "declare i integer = 0; declare j integer; declare k integer; declare num char(9); declare dt date; "
          "declare g integer; declare p double precision; declare sz double precision; declare sr double precision; "
          "begin while (i < n) do begin "
          "  k = k0 + i; num = k; dt = first_day + (i * days) / n; sz = 0; sr = 0; j = 0; "
          "  while (j < 10) do begin "
          "    g = mod(k * 13 + j * 7919, goods) + 1; p = 10 + mod(g, 500) + 0.25; "
          "    insert into TDDPRICHOD (FID, FNUMDOC, FNS, FTOVAR, FKOD, FDESCR, FKOL, FIZM, FCENAR, FCENAZ, FSUMZS, "
          "      FSUMRS) values (:l0 + :i * 10 + :j, :num, :j + 1, :g, :g, 'Товар', 5, 'шт.', :p, :p - 3, "
          "      5 * (:p - 3), 5 * :p); "
          "    sz = sz + 5 * (p - 3); sr = sr + 5 * p; j = j + 1; end "
          "  insert into TDPRICHOD (FID, FNUMDOC, FSUMZ, FSUMR, FDATE, FTIME, FFIRM, FSCLAD, FRORDER, FOSN, FAVTOR, "
          "    FPFIRM, FUD) values (:k, :num, :sz, :sr, :dt, '09:00:00', '0', mod(:k, :warehouses) + 1, 0, '', '', "
          "    '1', 0); "
          "  insert into TJPRICHOD (FID, FNUMDOC, FSUMZ, FSUMR, FDATE, FTIME, FREG1, FREG2, FREG3, FREG4, FPFIRM, "
          "    FUD, FDOCKASS, FSKLAD) values (:k, :num, :sz, :sr, :dt, '09:00:00', 1, "
          "    decode(mod(:k, 10), 7, 1, 9, 3, 0), 0, 0, '1', 0, 0, mod(:k, :warehouses) + 1); "
          "  i = i + 1; end end"),
      {receipt, receiptLine, receipts, first, days, kGoods, kWarehouses});
  // The name and value are put into the text, as this statement takes no bound parameters.
  const auto moveTo = [&db](const char* generator, qint64 value) {
    db.exec(QStringLiteral("set generator %1 to %2").arg(QString::fromLatin1(generator)).arg(value));
  };
  moveTo("GEN_TDRASCHOD_ID", sale + sales - 1);
  // Journal rows take the document's key, not one from their own generator, which may already
  // stand higher. The larger value is kept so that it never moves back onto used keys.
  moveTo("GEN_TJRASCHOD_ID", std::max(db.generatorValue(QStringLiteral("GEN_TJRASCHOD_ID")), sale + sales - 1));
  // The last line key written: 100 sales starting at key 1 end at 300. 3LL makes the
  // multiplication 64-bit, so a large count does not overflow an int.
  moveTo("GEN_TDDRASCHOD_ID", saleLine + 3LL * sales - 1);
  moveTo("GEN_TDPRICHOD_ID", receipt + receipts - 1);
  moveTo("GEN_TJPRICHOD_ID", std::max(db.generatorValue(QStringLiteral("GEN_TJPRICHOD_ID")), receipt + receipts - 1));
  moveTo("GEN_TDDPRICHOD_ID", receiptLine + 10LL * receipts - 1);
  db.commit();
}

}  // namespace

// The number of sales alone chooses the way: below kKeptDocumentsFrom the rows are written
// straight into the given database, otherwise through fillOnce. The number of receipts plays no
// part in the choice.
void addDocuments(shell::Db& db, int sales, int receipts, const QDate& first, int days) {
  // A few thousand documents are written faster than the shop's file is copied.
  if (sales < kKeptDocumentsFrom) {
    writeDocuments(db, sales, receipts, first, days);
    return;
  }
  // The statements are this file's, whose change makes the shop anew (and so a new recipe).
  const QByteArray recipe = QStringLiteral("documents %1 %2 %3 %4 %5 %6")
                                .arg(sales)
                                .arg(receipts)
                                .arg(first.toString(Qt::ISODate))
                                .arg(days)
                                .arg(kGoods)
                                .arg(kWarehouses)
                                .toLatin1();
  // The recipe lists each value the rows depend on, including the goods and warehouse counts used
  // in the modular arithmetic. A new parameter of writeDocuments would have to join it, or
  // different contents would share one recipe.
  fillOnce(db, recipe, [&](shell::Db& filled) { writeDocuments(filled, sales, receipts, first, days); });
}

}  // namespace benchdata
