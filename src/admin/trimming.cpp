#include "admin/trimming.h"

#include "admin/backup.h"
#include "reports/kept_totals.h"
#include "shell/currency.h"
#include "shell/drill_points.h"
#include "shell/posting_unit.h"
#include "stock/kept_balances.h"
#include "stock/ledger_rows.h"
#include "stock/stock_on_date.h"
#include "turnover/period_totals.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <cmath>
#include <optional>
#include <set>
#include <vector>

namespace admin {

using shell::Currency;

namespace {

// One line of a technical stocktaking: a goods item's stock in a warehouse at the cut.
struct BalanceLine {
  int goods = 0;
  bool inCatalogue = false;
  QString name;
  Currency quantity;
  Currency retailPrice;
  Currency purchasePrice;
  Currency retailSum;
  Currency purchaseSum;
  Currency packageSize;
  QString firmCode;  // of the pair's newest row at the cut
};

struct WarehouseBalance {
  int warehouse = 0;
  std::vector<BalanceLine> lines;
  qint64 header = 0;  // its stocktaking's key once written
};

// Thrown by a check that refuses the cut before anything is written.
struct Refusal {
  QString message;
};

QString documentKind(int code) {
  switch (code) {
    case 1:
      return QStringLiteral("приход");
    case 2:
      return QStringLiteral("продажа");
    case 3:
      return QStringLiteral("ревизия");
    case 5:
      return QStringLiteral("оприходование");
    case 7:
      return QStringLiteral("перемещение");
    case 13:
      return QStringLiteral("переоценка");
    default:
      return QStringLiteral("вид %1").arg(code);
  }
}

QString dateText(const QDate& date) { return date.toString(QStringLiteral("dd.MM.yyyy")); }

// A block with PSQL variables runs unprepared (preparing would take its
// ":name" variables for markers); its values come through context
// variables set with bound statements.
void setContext(shell::Db& db, const char* name, const QString& value) {
  db.scalar(QStringLiteral("select rdb$set_context('USER_TRANSACTION', ?, ?) from RDB$DATABASE"),
            {QString::fromLatin1(name), value});
}

// A goods item whose later row was keyed before an earlier one: the opening
// row could not come first in its chain.
void refuseBackDatedRows(shell::Db& db, const QDate& cut) {
  // Such a pair of rows lies between the lowest key dated after the cut and
  // the highest dated up to it: only that stretch of the ledger is grouped.
  const QVariant lowestLater = db.scalar(QStringLiteral("select min(FID) from TOSTATOK where FDATE > ?"), {cut});
  const QVariant highestEarlier = db.scalar(QStringLiteral("select max(FID) from TOSTATOK where FDATE <= ?"), {cut});
  if (lowestLater.isNull() || highestEarlier.isNull() || lowestLater.toLongLong() > highestEarlier.toLongLong()) return;
  QSqlQuery found = db.exec(
      QStringLiteral("select first 1 FSCLAD, FTOVAR, A, B from ("
                     "select FSCLAD, FTOVAR, max(iif(FDATE <= ?, FID, null)) as A, min(iif(FDATE > ?, FID, null)) "
                     "as B from TOSTATOK where FID between ? and ? and FSCLAD is not null and FTOVAR is not null "
                     "group by FSCLAD, FTOVAR) where B < A"),
      {cut, cut, lowestLater, highestEarlier});
  if (!shell::Db::next(found)) return;
  const int warehouse = found.value(0).toInt();
  const int goods = found.value(1).toInt();
  auto describe = [&db](qint64 key) {
    QSqlQuery row = db.exec(QStringLiteral("select FNUMDOC, FCODEDOC, FDATE from TOSTATOK where FID = ?"), {key});
    if (!shell::Db::next(row)) return QString();
    return QStringLiteral("№ %1 (%2) от %3")
        .arg(row.value(0).toString().trimmed(), documentKind(row.value(1).toInt()), dateText(row.value(2).toDate()));
  };
  const QString name =
      db.scalar(QStringLiteral("select FDESCR from TNOMENKL where FID = ?"), {goods}).toString().trimmed();
  throw Refusal{QStringLiteral("Срез БД невозможен: товар %1 «%2» на складе %3 — документ %4 датирован после даты "
                               "среза, но записан в журнал склада раньше документа %5. Исправьте дату документа. "
                               "Ничего не изменено.")
                    .arg(goods)
                    .arg(name)
                    .arg(warehouse)
                    .arg(describe(found.value(3).toLongLong()), describe(found.value(2).toLongLong()))};
}

std::vector<WarehouseBalance> readBalances(shell::Db& db, const TrimInput& input) {
  std::vector<WarehouseBalance> result;
  QSqlQuery warehouses =
      db.exec(QStringLiteral("select distinct FSCLAD from TOSTATOK where FDATE <= ? and FSCLAD is not null order by 1"),
              {input.cut});
  while (shell::Db::next(warehouses)) result.push_back({warehouses.value(0).toInt(), {}, 0});
  for (WarehouseBalance& warehouse : result) {
    // The goods' cards come along: a goods item the catalogue lacks has none.
    const stock::StockStatement stock = stock::stockOnDate(db, warehouse.warehouse, input.cut);
    QSqlQuery rows = db.exec(QStringLiteral("select P.FTOVAR, P.FITOGO, P.FCENAR, P.FCENAZ, P.FSUMRS, P.FSUMZS, "
                                            "P.FPFIRM, N.FID, N.FDESCR, N.FKOLUP from (%1) P "
                                            "left join TNOMENKL N on N.FID = P.FTOVAR order by P.FTOVAR")
                                 .arg(stock.sql),
                             stock.values);
    while (shell::Db::next(rows)) {
      BalanceLine line;
      line.goods = rows.value(0).toInt();
      line.quantity = Currency::fromVariant(rows.value(1));
      line.retailPrice = Currency::fromVariant(rows.value(2));
      line.purchasePrice = Currency::fromVariant(rows.value(3));
      line.retailSum = Currency::fromVariant(rows.value(4));
      line.purchaseSum = Currency::fromVariant(rows.value(5));
      line.firmCode = rows.value(6).toString().trimmed();
      if (line.firmCode.isEmpty()) line.firmCode = input.firm;
      line.inCatalogue = !rows.value(7).isNull();
      line.name = line.inCatalogue ? rows.value(8).toString().trimmed() : input.missingGoods;
      line.packageSize = Currency::fromVariant(rows.value(9));
      warehouse.lines.push_back(line);
    }
  }
  return result;
}

// The key below which the opening rows go: the smallest key of the rows
// that stay, or past every key when none stays.
qint64 firstKeptKey(shell::Db& db, const QDate& cut) {
  const QVariant later = db.scalar(QStringLiteral("select min(FID) from TOSTATOK where FDATE > ?"), {cut});
  const QVariant undated = db.scalar(QStringLiteral("select min(FID) from TOSTATOK where FDATE is null"));
  std::optional<qint64> key;
  for (const QVariant& value : {later, undated})
    if (!value.isNull() && value.isValid() && (!key || value.toLongLong() < *key)) key = value.toLongLong();
  if (key) return *key;
  return db.scalar(QStringLiteral("select coalesce(max(FID), 0) + 1 from TOSTATOK")).toLongLong();
}

// The stocktaking lines go kLinesPerStatement to a statement: a statement's
// own cost (its start, its savepoint) is paid once for them all. The lines'
// parameters stay within the engine's 64 KB message (a name takes 1,682 bytes).
constexpr int kLinesPerStatement = 24;

// The insert of `rows` stocktaking lines, ten values each.
QString stocktakingLinesInsert(int rows) {
  QStringList selects;
  for (int i = 0; i < rows; ++i)
    selects << QStringLiteral(
        "select cast(? as integer), cast(? as integer), cast(? as integer), cast(? as integer), cast(? as "
        "varchar(420)), cast(? as double precision), cast(? as double precision), cast(? as double precision), "
        "cast(? as double precision), cast(? as double precision) from RDB$DATABASE");
  return QStringLiteral(
             "insert into TINVS (FID, FNUMDOC, FNS, FTOVAR, FDESCR, FKOLPC, FKOLF, FKOLD, FCENAR, FCENAZ, FSUMRS, "
             "FSUMZS, FSUMRD) select L.K, L.H, L.N, L.G, L.D, L.Q, L.Q, 0, L.R, L.P, L.RS, L.PS, 0 from (%1) "
             "L (K, H, N, G, D, Q, R, P, RS, PS)")
      .arg(selects.join(QStringLiteral(" union all ")));
}

void writeStocktakings(shell::Db& db, const TrimInput& input, std::vector<WarehouseBalance>& balances, qint64 total,
                       TrimListener* listener) {
  const qint64 every = std::max<qint64>(1, input.progressEvery);
  const std::size_t batch = static_cast<std::size_t>(std::min<qint64>(kLinesPerStatement, every));
  qint64 done = 0, reported = 0;
  const QVariant ownFirm = db.scalar(QStringLiteral("select first 1 FID from TFIRM where FOBJECT = ?"), {input.firm});
  const QString basis = (input.basis + QStringLiteral(" ") + dateText(input.today)).left(40);
  const QString author = input.user.left(40);
  for (WarehouseBalance& warehouse : balances) {
    warehouse.header = db.scalar(QStringLiteral("select gen_id(GEN_TINV_ID, 1) from RDB$DATABASE")).toLongLong();
    Currency retail, purchase;
    const std::size_t count = warehouse.lines.size();
    // One step of the generator for all the lines.
    const qint64 firstKey =
        count == 0 ? 0
                   : db.scalar(QStringLiteral("select gen_id(GEN_TINVS_ID, cast(? as integer)) from RDB$DATABASE"),
                               {qint64(count)})
                             .toLongLong() -
                         static_cast<qint64>(count) + 1;
    for (std::size_t from = 0; from < count; from += batch) {
      const std::size_t to = std::min(count, from + batch);
      QVariantList values;
      values.reserve(static_cast<qsizetype>((to - from) * 10));
      for (std::size_t i = from; i < to; ++i) {
        const BalanceLine& line = warehouse.lines[i];
        values << firstKey + static_cast<qint64>(i) << warehouse.header << static_cast<int>(i + 1)
               << (line.inCatalogue ? line.goods : 0) << line.name << line.quantity.toVariant()
               << line.retailPrice.toVariant() << line.purchasePrice.toVariant() << line.retailSum.toVariant()
               << line.purchaseSum.toVariant();
        retail += line.retailSum;
        purchase += line.purchaseSum;
      }
      db.execPrepared(stocktakingLinesInsert(static_cast<int>(to - from)), values);
      done += static_cast<qint64>(to - from);
      // Before the next statement could take the count past `every` rows unheard.
      if (listener && done - reported > every - static_cast<qint64>(batch)) {
        listener->rows(done, total);
        reported = done;
      }
    }
    db.exec(
        QStringLiteral("insert into TINV (FID, FDATE, FTIME, FFIRM, FSKLAD, FOSN, FAVTOR, FSUMD, FSUMR, FSUMZ, "
                       "FREG) values (?, ?, ?, ?, ?, ?, ?, 0, ?, ?, 1)"),
        {warehouse.header, input.cut, input.runTime, ownFirm.isValid() ? ownFirm : QVariant(QMetaType::fromType<int>()),
         warehouse.warehouse, basis, author, retail.toVariant(), purchase.toVariant()});
  }
}

// The rows of `table` dated up to the cut, deleted by one statement that
// walks them as the date index finds them, in the table's own order: a
// delete by key ranges visits the pages again for every range, and on a
// ledger not stored in key order rewrites each page many times over. The
// statement hands back its count every `progressEvery` rows, so the window
// hears of them as they go. With `linesTable`, each header's lines (by its
// FNUMDOC) go before it.
qint64 deleteDated(shell::Db& db, const QString& table, const TrimInput& input, TrimListener* listener,
                   const QString& linesTable = {}, qint64* linesDeleted = nullptr) {
  const qint64 total =
      db.scalar(QStringLiteral("select count(*) from %1 where FDATE <= ?").arg(table), {input.cut}).toLongLong();
  if (total == 0) return 0;
  setContext(db, "TRIM_CUT", input.cut.toString(Qt::ISODate));
  setContext(db, "TRIM_EVERY", QString::number(std::max<qint64>(1, input.progressEvery)));
  const QString lines = linesTable.isEmpty() ? QString()
                                             : QStringLiteral(
                                                   "delete from %1 where FNUMDOC = :n; "
                                                   "LINES = LINES + row_count; ")
                                                   .arg(linesTable);
  const QString sql = QStringLiteral(
                          "execute block returns (DONE integer, LINES integer) as "
                          "declare n char(9); declare d date; declare e integer; "
                          "begin "
                          "d = cast(rdb$get_context('USER_TRANSACTION', 'TRIM_CUT') as date); "
                          "e = cast(rdb$get_context('USER_TRANSACTION', 'TRIM_EVERY') as integer); "
                          "DONE = 0; LINES = 0; "
                          "for select FNUMDOC from %1 where FDATE <= :d into :n as cursor c do begin "
                          "%2"
                          "delete from %1 where current of c; "
                          "DONE = DONE + 1; "
                          "if (mod(DONE, e) = 0) then suspend; "
                          "end "
                          "if (DONE = 0 or mod(DONE, e) <> 0) then suspend; "
                          "end")
                          .arg(table, lines);
  QSqlQuery walk(db.connection());
  walk.setForwardOnly(true);
  if (!walk.exec(sql))
    throw shell::DbError(QStringLiteral("Ошибка выполнения запроса"), sql, walk.lastError().databaseText());
  qint64 done = 0, lineRows = 0;
  while (shell::Db::next(walk)) {
    done = walk.value(0).toLongLong();
    lineRows = walk.value(1).toLongLong();
    if (listener) listener->rows(done, std::max(total, done));
  }
  if (linesDeleted) *linesDeleted += lineRows;
  return done;
}

std::vector<stock::LedgerRow> balanceRows(const TrimInput& input, const std::vector<WarehouseBalance>& balances) {
  std::vector<stock::LedgerRow> rows;
  for (const WarehouseBalance& warehouse : balances) {
    int number = 0;
    for (const BalanceLine& line : warehouse.lines) {
      stock::LedgerRow row;
      row.number = QString::number(warehouse.header);
      row.date = input.cut;
      row.time = input.runTime;
      // The ledger keeps the goods key even when the catalogue lost the
      // card: the stock it carries stays with it.
      row.goods = line.goods;
      row.line = ++number;
      row.quantity = line.quantity;
      row.direction = stock::Direction::In;
      row.document = stock::LedgerDocument::Stocktaking;
      row.purchasePrice = line.purchasePrice;
      row.retailPrice = line.retailPrice;
      if (!line.quantity.isZero()) {
        row.purchaseSum = line.purchaseSum.rounded(2);
        row.retailSum = line.retailSum.rounded(2);
        const Currency size = line.packageSize.isZero() ? line.quantity : line.packageSize;
        row.packages = static_cast<int>(std::nearbyint(line.quantity.toDouble() / size.toDouble()));
      }
      row.warehouse = warehouse.warehouse;
      row.firmCode = line.firmCode;
      rows.push_back(row);
    }
  }
  return rows;
}

// The cash book keeps one running balance, the newest row's by key. The
// rows up to the cut are folded into one opening row that takes the key and
// the balance of the newest of them, dated at the cut: the rows that stay
// keep their balances and their order, and the next cash document goes on
// from the same balance as before the cut. Read before the rows go; written
// after them.
struct CashOpening {
  qint64 key = 0;
  QVariant balance;
  QString firm;
  int warehouse = 0;
};

std::optional<CashOpening> cashOpeningAt(shell::Db& db, const QDate& cut) {
  QSqlQuery newest = db.exec(
      QStringLiteral("select first 1 FID, FITOGO, FFIRM, FSCLAD from TKASSA where FDATE <= ? order by FID desc"),
      {cut});
  if (!shell::Db::next(newest)) return std::nullopt;
  return CashOpening{newest.value(0).toLongLong(), newest.value(1), newest.value(2).toString(),
                     newest.value(3).toInt()};
}

void writeCashOpening(shell::Db& db, const TrimInput& input, const CashOpening& opening) {
  db.exec(QStringLiteral("insert into TKASSA (FID, FDOCSCLAD, FNUMDOC, FITOGO, FSUMDOC, FDATE, FTIME, FFIRM, FSCLAD, "
                         "FAVTOR, FUD, FFIO, FOBOROT) values (?, 0, ' ', ?, ?, ?, ?, ?, ?, ?, 0, ?, ?)"),
          {opening.key, opening.balance, opening.balance, input.cut, input.runTime, opening.firm, opening.warehouse,
           input.user.left(80), (input.basis + QStringLiteral(" ") + dateText(input.cut)).left(250),
           QStringLiteral("Остаток")});
}

QString countLine(const QString& what, qint64 rows) { return QStringLiteral("%1: %2").arg(what).arg(rows); }

}  // namespace

TrimInput trimInputTexts(const shell::MessageTable& messages) {
  TrimInput input;
  input.basis = messages.mess(35, 10);
  input.missingGoods = messages.mess(30, 8);
  input.tooFewKeys = messages.mess(35, 1);
  input.stocktakingFailed = QStringLiteral("error step1- ") + messages.mess(35, 6);
  input.failed = messages.mess(35, 3);
  return input;
}

QString trimStepText(TrimStep step) {
  switch (step) {
    case TrimStep::Checking:
      return QStringLiteral("Проверка журнала склада");
    case TrimStep::ReadingBalances:
      return QStringLiteral("Остатки складов на дату среза");
    case TrimStep::WritingStocktakings:
      return QStringLiteral("Технологические ревизии");
    case TrimStep::DeletingLedger:
      return QStringLiteral("Удаление движений до даты среза");
    case TrimStep::WritingBalances:
      return QStringLiteral("Запись начальных остатков");
    case TrimStep::DeletingDocuments:
      return QStringLiteral("Удаление документов и кассы до даты среза");
    case TrimStep::RebuildingBalances:
      return QStringLiteral("Пересчет хранимых остатков");
    case TrimStep::Committing:
      return QStringLiteral("Сохранение");
  }
  return {};
}

TrimOutcome trimDatabase(shell::Db& db, const TrimInput& input, TrimListener* listener) {
  TrimOutcome outcome;
  auto step = [listener](TrimStep s) {
    if (listener) listener->step(s);
  };
  if (!input.cut.isValid()) {
    outcome.status = TrimOutcome::Status::Refused;
    outcome.message = QStringLiteral("Дата среза не задана. Ничего не изменено.");
    return outcome;
  }
  if (input.cut > input.today) {
    outcome.status = TrimOutcome::Status::Refused;
    outcome.message = QStringLiteral("Дата среза %1 позже сегодняшней (%2): срез невозможен. Ничего не изменено.")
                          .arg(dateText(input.cut), dateText(input.today));
    return outcome;
  }
  bool stocktakingStep = false;
  try {
    shell::PostingUnit unit(db);
    step(TrimStep::Checking);
    refuseBackDatedRows(db, input.cut);
    step(TrimStep::ReadingBalances);
    std::vector<WarehouseBalance> balances = readBalances(db, input);
    qint64 lines = 0;
    for (const WarehouseBalance& warehouse : balances) lines += static_cast<qint64>(warehouse.lines.size());
    const qint64 below = firstKeptKey(db, input.cut);
    // Keys from 1 up: below the rows that stay, each pair's chain starts
    // with its opening row.
    if (below - lines < 1)
      throw Refusal{input.tooFewKeys +
                    QStringLiteral("\nНачальных остатков: %1, свободных ключей журнала склада ниже оставшихся строк: "
                                   "%2. Ничего не изменено.")
                        .arg(lines)
                        .arg(std::max<qint64>(0, below - 1))};

    step(TrimStep::WritingStocktakings);
    stocktakingStep = true;
    writeStocktakings(db, input, balances, lines, listener);
    if (listener) listener->rows(lines, lines);
    stocktakingStep = false;
    for (const WarehouseBalance& warehouse : balances) outcome.stocktakings.push_back(warehouse.header);
    outcome.counts << countLine(QStringLiteral("Технологических ревизий"), balances.size())
                   << countLine(QStringLiteral("Строк технологических ревизий"), lines);
    shell::drillPoint("trim-stocktaking-written");

    // The kept balances and the goods' year totals are built again at the
    // end: emptied now, the ledger's delete triggers find no kept row and
    // cost nothing per row.
    db.exec(QStringLiteral("delete from TOSTATOK_CLOSE"));
    db.exec(QStringLiteral("delete from TOSTATOK_LAST"));
    db.exec(QStringLiteral("delete from TOSTATOK_YEAR"));
    step(TrimStep::DeletingLedger);
    outcome.counts << countLine(QStringLiteral("Удалено строк журнала склада"),
                                deleteDated(db, QStringLiteral("TOSTATOK"), input, listener));
    shell::drillPoint("trim-ledger-deleted");

    step(TrimStep::WritingBalances);
    const std::vector<stock::LedgerRow> rows = balanceRows(input, balances);
    outcome.balanceRows = static_cast<qint64>(rows.size());
    // Through the ledger writer a slice at a time, the keys running on, so
    // that the window hears of the rows as they go.
    const qint64 firstKey = below - outcome.balanceRows;
    const std::size_t slice = static_cast<std::size_t>(std::max<qint64>(1, input.progressEvery));
    for (std::size_t from = 0; from < rows.size(); from += slice) {
      const std::size_t to = std::min(rows.size(), from + slice);
      stock::writeLedgerRowsAt(db, std::vector<stock::LedgerRow>(rows.begin() + from, rows.begin() + to),
                               firstKey + static_cast<qint64>(from));
      if (listener) listener->rows(static_cast<qint64>(to), outcome.balanceRows);
    }
    outcome.counts << countLine(QStringLiteral("Строк начальных остатков"), outcome.balanceRows);
    shell::drillPoint("trim-balances-written");

    step(TrimStep::DeletingDocuments);
    qint64 removedStocktakings = 0, removedStocktakingLines = 0;
    const std::set<qint64> own(outcome.stocktakings.begin(), outcome.stocktakings.end());
    QSqlQuery older = db.exec(QStringLiteral("select FID from TINV where FDATE <= ?"), {input.cut});
    std::vector<qint64> olderKeys;
    while (shell::Db::next(older))
      if (!own.count(older.value(0).toLongLong())) olderKeys.push_back(older.value(0).toLongLong());
    for (qint64 key : olderKeys) {
      removedStocktakingLines += std::max(
          0, db.execPrepared(QStringLiteral("delete from TINVS where FNUMDOC = ?"), {key}).query().numRowsAffected());
      removedStocktakings += std::max(
          0, db.execPrepared(QStringLiteral("delete from TINV where FID = ?"), {key}).query().numRowsAffected());
    }
    outcome.counts << countLine(QStringLiteral("Удалено ревизий"), removedStocktakings)
                   << countLine(QStringLiteral("Удалено строк ревизий"), removedStocktakingLines);
    struct Dated {
      const char* table;
      const char* lines;
      const char* what;
    };
    const Dated dated[] = {
        {"TJPRICHOD", nullptr, "Удалено строк журнала закупок"},
        {"TJRASCHOD", nullptr, "Удалено строк журнала продаж"},
        {"TDRASCHOD", "TDDRASCHOD", "Удалено продаж"},
        {"TDPRICHOD", "TDDPRICHOD", "Удалено закупок"},
        {"TKASSA", nullptr, "Удалено строк кассовой книги"},
        {"TKASSAP", nullptr, "Удалено приходных кассовых ордеров"},
        {"TKASSAR", nullptr, "Удалено расходных кассовых ордеров"},
    };
    const std::optional<CashOpening> cashOpening = cashOpeningAt(db, input.cut);
    for (const Dated& d : dated) {
      qint64 lineRows = 0;
      const qint64 headers = deleteDated(db, QString::fromLatin1(d.table), input, listener,
                                         d.lines ? QString::fromLatin1(d.lines) : QString(), &lineRows);
      outcome.counts << countLine(QString::fromUtf8(d.what), headers);
      if (d.lines) outcome.counts << countLine(QStringLiteral("  их строк"), lineRows);
    }
    if (cashOpening) {
      writeCashOpening(db, input, *cashOpening);
      outcome.counts << countLine(QStringLiteral("Строк остатка кассы"), 1);
    }
    shell::drillPoint("trim-documents-deleted");

    step(TrimStep::RebuildingBalances);
    const stock::KeptBalanceCounts kept = stock::rebuildKeptBalances(db);
    // The journals' day totals followed each deleted row; made anew, each
    // day's writers' rows become one.
    turnover::rebuildJournalDays(db);
    reports::rebuildGoodsYearTotals(db);
    outcome.counts << countLine(QStringLiteral("Хранимых остатков"), kept.pairs)
                   << countLine(QStringLiteral("Строк закрытий месяцев"), kept.closingRows);

    step(TrimStep::Committing);
    shell::drillPoint("trim-before-commit");
    unit.commit();
  } catch (const Refusal& refusal) {
    rollbackQuietly(db);
    outcome = TrimOutcome();
    outcome.status = TrimOutcome::Status::Refused;
    outcome.message = refusal.message;
    return outcome;
  } catch (const std::exception& error) {
    rollbackQuietly(db);
    const QString reason = reasonOf(error);
    outcome.counts.clear();
    outcome.stocktakings.clear();
    outcome.balanceRows = 0;
    outcome.status = stocktakingStep ? TrimOutcome::Status::StocktakingFailed : TrimOutcome::Status::Failed;
    outcome.message = (stocktakingStep ? input.stocktakingFailed : input.failed) + QStringLiteral("\n") + reason;
    return outcome;
  }
  shell::drillPoint("trim-committed");
  outcome.status = TrimOutcome::Status::Trimmed;
  return outcome;
}

BackupOutcome backupBeforeTrimming(shell::Db& db, const BackupSettings& settings, BackupListener& listener,
                                   const QDateTime& now) {
  BackupOutcome outcome = runBackupCommand(db, settings, listener, now);
  if (outcome.ok && QFileInfo(outcome.backupFile).size() <= 0) {
    outcome.ok = false;
    outcome.message = QStringLiteral("Резервная копия не найдена после сохранения.");
  }
  if (!outcome.ok) {
    outcome.message += QStringLiteral("\nСрез БД не выполнен: без свежей резервной копии база данных не меняется.");
    return outcome;
  }
  shell::drillPoint("trim-backup-written");
  return outcome;
}

BackupOutcome backupAndRestoreTrimmed(shell::Db& db, const BackupSettings& settings,
                                      const SchemaUpgradeOptions& upgradeOptions, const QDateTime& now) {
  BackupOutcome outcome;
  const QString folder = settings.archFolder.trimmed();
  outcome.message = archiveFolderProblem(folder);
  if (!outcome.message.isEmpty()) return outcome;
  const QString file = QDir(folder).filePath(freeBackupName(folder, now, QStringLiteral("yyMMdd_HHmm")));
  try {
    if (db.inTransaction()) db.commit();
    makeBackup(db, file, settings.noGarbageCollection);
  } catch (const std::exception& error) {
    outcome.message = QStringLiteral("База данных после среза не сохранена в %1: %2")
                          .arg(QDir::toNativeSeparators(folder), reasonOf(error));
    try {
      const shell::ConnectionParams params = db.params();
      if (!db.isConnected()) db.open(params);
    } catch (const std::exception&) {
      // Reported by the next use of the connection.
    }
    return outcome;
  }
  outcome.backupFile = file;
  const SwapOutcome swap = restoreOverLive(db, file, upgradeOptions, nullptr);
  if (!swap.ok) {
    outcome.message = swap.message;
    return outcome;
  }
  outcome.replaced = true;
  outcome.ok = true;
  return outcome;
}

}  // namespace admin
