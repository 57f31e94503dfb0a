#include "fiscal/cash_shift.h"

#include "fiscal/receipt_fate.h"
#include "shell/db_error.h"
#include "shell/posting_unit.h"
#include "shell/whole_file.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <algorithm>
#include <map>
#include <utility>

namespace fiscal {

namespace {

constexpr int kCashPage = 7;
constexpr int kCashierMatchLength = 40;

// A row written without a mark counts as open, as one written with 0 does.
const QString kOpenRows = QStringLiteral(" where FDATE=? and coalesce(FZ,0)<>1");
// A desk's own orders. Those that no desk owns become one desk's at its Z
// report (claimOrphanOrders) before they are counted.
const QString kDeskRows = QStringLiteral(" and FDESK=?");
// How long a Z's claim of the orders no desk owns waits for another desk's
// claim of the same rows.
constexpr int kClaimLockWaitSeconds = 10;

bool onServer(const shell::Db& db) { return !shell::ConnectionParams::isEmbeddedHost(db.params().hostName); }

struct TableSums {
  int count = 0;
  Currency sum;
  Currency card;
  qint64 lastKey = 0;
};

// The open rows of `date`, and with a key of the other dates those of other
// dates up to that key; the date's values are appended to `values`.
QString openRowsOf(const QDate& date, qint64 otherDatesKey, QVariantList& values) {
  if (otherDatesKey <= 0) {
    values << date;
    return kOpenRows;
  }
  values << date << date << otherDatesKey;
  return QStringLiteral(" where coalesce(FZ,0)<>1 and (FDATE=? or (FDATE<>? and FID<=?))");
}

TableSums readTable(shell::Db& db, const QString& table, const QDate& date, qint64 otherDatesKey,
                    const std::optional<QString>& buyer, const std::optional<QString>& desk) {
  QVariantList values;
  QString sql = QStringLiteral(
                    "select count(*), sum(FSUMDOC), sum(case when FBEZNAL=1 then FSUMDOC else 0 end), max(FID) from ") +
                table + openRowsOf(date, otherDatesKey, values);
  if (desk) {
    sql += kDeskRows;
    values << *desk;
  }
  if (buyer) {
    sql += QStringLiteral(" and FPOST=?");
    values << *buyer;
  }
  QSqlQuery query = db.exec(sql, values);
  TableSums sums;
  if (shell::Db::next(query)) {
    sums.count = query.value(0).toInt();
    // An empty sum (no rows) reads as 0.
    sums.sum = Currency::fromVariant(query.value(1));
    sums.card = Currency::fromVariant(query.value(2));
    sums.lastKey = query.value(3).toLongLong();
  }
  return sums;
}

ShiftFigures readFigures(shell::Db& db, const QDate& date, const std::optional<QString>& buyer,
                         const std::optional<QString>& desk, const OtherDates& others) {
  const TableSums out = readTable(db, QStringLiteral("TKASSAR"), date, others.lastOutflowKey, buyer, desk);
  const TableSums in = readTable(db, QStringLiteral("TKASSAP"), date, others.lastReceiptKey, buyer, desk);
  ShiftFigures figures;
  figures.outflowCount = out.count;
  figures.outflow = out.sum;
  figures.outflowCard = out.card;
  figures.lastOutflowKey = out.lastKey;
  figures.receipt = in.sum;
  figures.receiptCard = in.card;
  figures.lastReceiptKey = in.lastKey;
  figures.others = others;
  return figures;
}

void markRows(shell::Db& db, const QDate& date, const ShiftFigures& counted, const std::optional<QString>& desk,
              bool waitForLocks) {
  const QString desks = desk ? kDeskRows : QString();
  const struct {
    QString table;
    qint64 lastKey;
    qint64 otherDatesKey;
  } tables[] = {{QStringLiteral("TKASSAR"), counted.lastOutflowKey, counted.others.lastOutflowKey},
                {QStringLiteral("TKASSAP"), counted.lastReceiptKey, counted.others.lastReceiptKey}};
  for (const auto& t : tables) {
    QVariantList values;
    const QString sql = QStringLiteral("update ") + t.table + QStringLiteral(" set FZ=1") +
                        openRowsOf(date, t.otherDatesKey, values) + desks + QStringLiteral(" and FID<=?");
    if (desk) values << *desk;
    values << t.lastKey;
    if (waitForLocks)
      db.lockRows(sql, values, QStringLiteral("кассовые ордера этой смены"));
    else
      db.exec(sql, values);
  }
}

// `read` on what the desks have committed: on a server beside the desk's own
// transaction (which may hold an older view), on the second connection.
template <typename Read>
auto readCommitted(shell::Db& db, Read read) -> decltype(read(db)) {
  if (!onServer(db)) return read(db);
  shell::Db& aside = db.aside();
  const bool begun = !aside.inTransaction();
  if (begun) aside.beginReadCommitted(0);
  try {
    auto result = read(aside);
    if (begun) aside.commit();
    return result;
  } catch (const shell::DbError&) {
    if (begun && aside.inTransaction()) aside.rollback();
    throw;
  }
}

// A sale whose receipt the register printed: its journal row keeps the receipt.
const QString kPrinted = QStringLiteral("coalesce(trim(FNUMFR),'')<>''");
const QString kNotPrinted = QStringLiteral("coalesce(trim(FNUMFR),'')=''");

QString dateText(const QDate& date) { return date.toString(QStringLiteral("dd.MM.yyyy")); }

// How many dates or sales a question names one by one; the rest are summed up.
constexpr int kNamedAtMost = 10;

QString moment(const QDateTime& now) { return now.toString(QStringLiteral("dd.MM.yy hh:mm")); }

}  // namespace

std::optional<QString> shiftDesk(const shell::Db& db) {
  if (!onServer(db)) return std::nullopt;
  const QString desk = cashDesk(db);
  if (desk.isEmpty()) return std::nullopt;
  return desk;
}

ShiftFigures shiftFigures(shell::Db& db, const QDate& date, const std::optional<QString>& buyer,
                          const OtherDates& others) {
  const std::optional<QString> desk = shiftDesk(db);
  return readCommitted(db, [&](shell::Db& reading) { return readFigures(reading, date, buyer, desk, others); });
}

OtherDatesOrders openOrdersOfOtherDates(shell::Db& db, const QDate& date) {
  const std::optional<QString> desk = shiftDesk(db);
  return readCommitted(db, [&](shell::Db& reading) {
    std::map<QDate, DateOrders> byDate;
    OtherDatesOrders orders;
    for (const bool receipts : {true, false}) {
      QVariantList values{date};
      QString sql = QStringLiteral("select FDATE, count(*), sum(FSUMDOC), max(FID) from ") +
                    (receipts ? QStringLiteral("TKASSAP") : QStringLiteral("TKASSAR")) +
                    QStringLiteral(" where coalesce(FZ,0)<>1 and FDATE<>?");
      if (desk) {
        sql += kDeskRows;
        values << *desk;
      }
      sql += QStringLiteral(" group by FDATE");
      QSqlQuery query = reading.exec(sql, values);
      while (shell::Db::next(query)) {
        const QDate day = query.value(0).toDate();
        DateOrders& d = byDate[day];
        d.date = day;
        const qint64 lastKey = query.value(3).toLongLong();
        if (receipts) {
          d.receiptCount = query.value(1).toInt();
          d.receipt = Currency::fromVariant(query.value(2));
          orders.keys.lastReceiptKey = std::max(orders.keys.lastReceiptKey, lastKey);
        } else {
          d.outflowCount = query.value(1).toInt();
          d.outflow = Currency::fromVariant(query.value(2));
          orders.keys.lastOutflowKey = std::max(orders.keys.lastOutflowKey, lastKey);
        }
      }
    }
    for (const auto& [day, d] : byDate) orders.dates.push_back(d);
    return orders;
  });
}

namespace {

QString dateOrdersLine(const DateOrders& d) {
  return QStringLiteral("%1: приход %2 шт. на %3, расход %4 шт. на %5")
      .arg(dateText(d.date))
      .arg(d.receiptCount)
      .arg(shiftNumber(d.receipt))
      .arg(d.outflowCount)
      .arg(shiftNumber(d.outflow));
}

QStringList dateOrdersLines(const OtherDatesOrders& orders) {
  QStringList lines;
  DateOrders rest;
  int restDates = 0;
  for (const DateOrders& d : orders.dates) {
    if (lines.size() < kNamedAtMost) {
      lines << dateOrdersLine(d);
      continue;
    }
    ++restDates;
    rest.receiptCount += d.receiptCount;
    rest.receipt += d.receipt;
    rest.outflowCount += d.outflowCount;
    rest.outflow += d.outflow;
  }
  if (restDates > 0)
    lines << QStringLiteral("ещё %1 дат(ы): приход %2 шт. на %3, расход %4 шт. на %5")
                 .arg(restDates)
                 .arg(rest.receiptCount)
                 .arg(shiftNumber(rest.receipt))
                 .arg(rest.outflowCount)
                 .arg(shiftNumber(rest.outflow));
  return lines;
}

QString printedSaleLine(const PrintedUnpostedSale& sale) {
  const QString receipt = sale.maybe ? QStringLiteral("чек ККМ, возможно, напечатан (проверьте по ленте)")
                                     : QStringLiteral("чек ККМ ") + sale.receipt;
  return QStringLiteral("%1 № %2 от %3, %4, сумма %5")
      .arg(sale.isReturn ? QStringLiteral("возврат") : QStringLiteral("продажа"), sale.number, dateText(sale.date),
           receipt, shiftNumber(sale.sum));
}

QStringList printedSalesLines(const std::vector<PrintedUnpostedSale>& sales) {
  QStringList lines;
  Currency rest;
  int restCount = 0;
  for (const PrintedUnpostedSale& sale : sales) {
    if (lines.size() < kNamedAtMost) {
      lines << printedSaleLine(sale);
      continue;
    }
    ++restCount;
    rest += sale.sum;
  }
  if (restCount > 0) lines << QStringLiteral("ещё %1 на сумму %2").arg(restCount).arg(shiftNumber(rest));
  return lines;
}

}  // namespace

QString otherDatesQuestion(const OtherDatesOrders& orders, const QDate& date) {
  return QStringLiteral("Открыты кассовые ордера этой кассы за другие даты (смена, перешедшая через полночь?):\n") +
         dateOrdersLines(orders).join(u'\n') +
         QStringLiteral(
             "\n\nЗакрыть их этим Z-отчётом за %1? «Да»: они войдут в суммы Z-отчёта и будут закрыты; "
             "«Нет»: останутся открытыми.")
             .arg(dateText(date));
}

QString otherDatesNote(const OtherDatesOrders& orders, bool closed) {
  if (orders.empty()) return {};
  return (closed ? QStringLiteral("В Z-отчёт вошли открытые кассовые ордера других дат: ")
                 : QStringLiteral("В Z-отчёт не вошли и остались открытыми кассовые ордера других дат: ")) +
         dateOrdersLines(orders).join(QStringLiteral("; ")) + QLatin1Char('.');
}

std::vector<PrintedUnpostedSale> printedUnpostedSales(shell::Db& db, const Devices* devices) {
  const std::optional<QString> desk = shiftDesk(db);
  // On a server a desk without its name purges nothing, and has nothing to keep.
  if (onServer(db) && !desk) return {};
  // A sale whose receipt is in the desk's note alone, or whose receipt's end
  // nobody knows yet: its money may be in the register's Z all the same.
  const QString noted = devices ? saleNotedOnPaper(db, *devices) : QString();
  return readCommitted(db, [&](shell::Db& reading) {
    // No note: a null that matches no row (an empty text would match a blank number).
    QVariantList values{noted.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(noted)};
    QString sql = QStringLiteral(
                      "select FID, FNUMDOC, FNUMFR, FDATE, FSUMR, coalesce(FREG2,0) from TJRASCHOD where FREG1=0 and "
                      "coalesce(FUD,0)<>1 and (FNUMDOC=? or ") +
                  kPrinted + u')';
    if (desk) {
      sql += kDeskRows;
      values << *desk;
    }
    sql += QStringLiteral(" order by FID");
    QSqlQuery query = reading.exec(sql, values);
    std::vector<PrintedUnpostedSale> read;
    while (shell::Db::next(query)) {
      PrintedUnpostedSale sale{query.value(0).toLongLong(),           query.value(1).toString().trimmed(),
                               query.value(2).toString().trimmed(),   query.value(3).toDate(),
                               Currency::fromVariant(query.value(4)), query.value(5).toInt() == 1};
      sale.maybe = sale.receipt.isEmpty();
      read.push_back(sale);
    }
    return read;
  });
}

std::vector<TapeWordSale> tapeWordSales(shell::Db& db, const QDate& date) {
  const std::optional<QString> desk = shiftDesk(db);
  if (onServer(db) && !desk) return {};
  return readCommitted(db, [&](shell::Db& reading) {
    QVariantList values{date};
    QString sql = QStringLiteral(
        "select FNUMDOC, coalesce(FREG2,0), FTAPE, FREG1, FSUMR from TJRASCHOD where FDATE=? and FTAPE is not null "
        "and FREG1 in (0,1) and coalesce(FUD,0)<>1");
    if (desk) {
      sql += kDeskRows;
      values << *desk;
    }
    sql += QStringLiteral(" order by FID");
    QSqlQuery query = reading.exec(sql, values);
    std::vector<TapeWordSale> read;
    while (shell::Db::next(query))
      read.push_back({query.value(0).toString().trimmed(), query.value(1).toInt() == 1,
                      query.value(2).toInt() == static_cast<int>(TapeWord::OnTape), query.value(3).toInt() == 1,
                      Currency::fromVariant(query.value(4))});
    return read;
  });
}

QString tapeWordNote(const std::vector<TapeWordSale>& sales) {
  if (sales.empty()) return {};
  QStringList lines;
  for (const TapeWordSale& sale : sales)
    lines << QStringLiteral("%1 № %2 на %3: %4%5")
                 .arg(sale.isReturn ? QStringLiteral("возврат") : QStringLiteral("продажа"), sale.number,
                      shiftNumber(sale.sum),
                      sale.onTape ? QStringLiteral("чек есть на ленте, второй не печатался")
                                  : QStringLiteral("чека на ленте нет, напечатан новый"),
                      sale.posted ? QString() : QStringLiteral(" (не проведена)"));
  return QStringLiteral(
             "По слову кассира о ленте ККМ (ККМ не сообщила, напечатан ли чек; если Z-отчёт ККМ расходится с "
             "базой, проверьте их): ") +
         lines.join(QStringLiteral("; ")) + QLatin1Char('.');
}

QString printedSalesQuestion(const std::vector<PrintedUnpostedSale>& sales) {
  return QStringLiteral("Чеки ККМ напечатаны, но продажи не проведены (их нет в суммах смены кассы):\n") +
         printedSalesLines(sales).join(u'\n') +
         QStringLiteral(
             "\n\nПроведите их из журнала продаж до Z-отчёта: второй чек печататься не будет.\n"
             "Снять Z-отчёт без них? Эти продажи останутся непроведёнными, удалены они не будут.");
}

QString printedSalesNote(const std::vector<PrintedUnpostedSale>& sales) {
  if (sales.empty()) return {};
  const bool maybe = std::any_of(sales.begin(), sales.end(), [](const PrintedUnpostedSale& s) { return s.maybe; });
  return QStringLiteral("Не проведены продажи с напечатанным%1 чеком ККМ (в Z-отчёт не вошли, сохранены): ")
             .arg(maybe ? QStringLiteral(" (или, возможно, напечатанным)") : QString()) +
         printedSalesLines(sales).join(QStringLiteral("; ")) + QLatin1Char('.');
}

QString shiftNumber(Currency amount) {
  QString text = amount.toString();
  text.replace(QLatin1Char('.'), QLocale::system().decimalPoint());
  return text;
}

QStringList shiftFigureLines(const ShiftFigures& f, const shell::MessageTable& messages) {
  return {
      QStringLiteral("Операций расхода:") + QString::number(f.outflowCount),
      QStringLiteral("Расход, всего :") + shiftNumber(f.outflow),
      QStringLiteral("Приход, всего:") + shiftNumber(f.receipt),
      QStringLiteral("Выручка:") + shiftNumber(f.revenue()),
      messages.mess(kCashPage, 13) + shiftNumber(f.receiptCard),
      messages.mess(kCashPage, 15) + shiftNumber(f.outflowCard),
      QStringLiteral("Выручка безналично:") + shiftNumber(f.cardRevenue()),
      QStringLiteral("Расход налично:") + shiftNumber(f.cashOutflow()),
      QStringLiteral("Выручка налично:") + shiftNumber(f.cashRevenue()),
  };
}

QString mainBuyerName(shell::Db& db, const QString& pokup) {
  const QVariant name = db.scalar(QStringLiteral("select FSHORTNAME from TFIRM where FOBJECT=?"), {pokup.trimmed()});
  return name.toString().trimmed();
}

QString discountSum(shell::Db& db, const QDate& from, const QDate& to) {
  const QVariant sum = db.scalar(QStringLiteral("select sum(a.FSKIDKAD) from TDDRASCHOD a join TDRASCHOD b on "
                                                "a.FNUMDOC=b.FNUMDOC where b.FDATE between ? and ?"),
                                 {from, to});
  if (!sum.isValid() || sum.isNull()) return {};
  return shiftNumber(Currency::fromVariant(sum));
}

namespace {

// One unposted sale of the desk purged in a transaction of its own on the
// second connection, which waits for no lock: a sale that another connection
// holds is being posted or saved, and stays as it is. True when purged.
bool purgeOwnSale(shell::Db& aside, qint64 journalKey, const QString& number) {
  aside.beginReadCommitted(0);
  try {
    QSqlQuery taken = aside.exec(
        QStringLiteral("update TJRASCHOD set FUD=1 where FID=? and FREG1=0 and coalesce(FUD,0)<>1 and ") + kNotPrinted,
        {journalKey});
    if (taken.numRowsAffected() != 1) {
      aside.rollback();
      return false;  // posted, deleted or printed meanwhile
    }
    bool isKey = false;
    const qint64 key = number.toLongLong(&isKey);
    if (isKey) aside.exec(QStringLiteral("update TDRASCHOD set FUD=1 where FID=?"), {key});
    aside.exec(QStringLiteral("delete from TDDRASCHOD where FNUMDOC=?"), {number});
    aside.commit();
    return true;
  } catch (const shell::DbError& error) {
    if (aside.inTransaction()) aside.rollback();
    if (error.isUpdateConflict()) return false;
    throw;
  }
}

}  // namespace

int purgeUnpostedSales(shell::Db& db, const Devices* devices) {
  // The sale the desk's note names may be on paper: it stays.
  const QString noted = devices ? saleNotedOnPaper(db, *devices) : QString();
  if (onServer(db)) {
    // Several desks work on a server: a desk purges the sales it saved, never
    // another desk's sale (one being posted while its register prints, or a
    // deferred one) nor one saved before sales kept their desk.
    const std::optional<QString> desk = shiftDesk(db);
    if (!desk) return 0;
    shell::Db& aside = db.aside();
    if (aside.inTransaction()) aside.rollback();
    std::vector<std::pair<qint64, QString>> sales;
    aside.beginReadCommitted(0);
    try {
      QSqlQuery query = aside.exec(QStringLiteral("select FID, FNUMDOC from TJRASCHOD where FREG1=0 and "
                                                  "coalesce(FUD,0)<>1 and ") +
                                       kNotPrinted + QStringLiteral(" and FDESK=? order by FID"),
                                   {*desk});
      while (shell::Db::next(query))
        sales.emplace_back(query.value(0).toLongLong(), query.value(1).toString().trimmed());
      aside.commit();
    } catch (const shell::DbError&) {
      if (aside.inTransaction()) aside.rollback();
      throw;
    }
    int purged = 0;
    for (const auto& [journalKey, number] : sales)
      if (number != noted && purgeOwnSale(aside, journalKey, number)) ++purged;
    return purged;
  }
  shell::PostingUnit unit(db);
  std::vector<std::pair<qint64, QString>> sales;
  {
    QSqlQuery query =
        db.exec(QStringLiteral("select FID, FNUMDOC from TJRASCHOD where FREG1=0 and coalesce(FUD,0)<>1 and ") +
                kNotPrinted + QStringLiteral(" order by FID"));
    while (shell::Db::next(query)) {
      const QString number = query.value(1).toString().trimmed();
      if (number != noted) sales.emplace_back(query.value(0).toLongLong(), number);
    }
  }
  for (const auto& [journalKey, number] : sales) {
    bool isKey = false;
    const qint64 key = number.toLongLong(&isKey);
    // The journal's number is the header's key as text; one that is not
    // a number names no header.
    if (isKey) db.exec(QStringLiteral("update TDRASCHOD set FUD=1 where FID=?"), {key});
    db.exec(QStringLiteral("delete from TDDRASCHOD where FNUMDOC=?"), {number});
    db.exec(QStringLiteral("update TJRASCHOD set FUD=1 where FID=?"), {journalKey});
  }
  unit.commit(shell::PostingUnit::CommitMode::CommitRetaining);
  return static_cast<int>(sales.size());
}

UnplacedOrders claimOrphanOrders(shell::Db& db, const QDate& date, const QString& formerName) {
  UnplacedOrders unplaced;
  const std::optional<QString> desk = shiftDesk(db);
  if (!desk) return unplaced;
  // A transaction of its own, which waits for another desk's claim of the
  // same rows and then finds them taken: one Z counts each such order.
  shell::Db& aside = db.aside();
  if (aside.inTransaction()) aside.rollback();
  try {
    aside.beginReadCommitted(kClaimLockWaitSeconds);
    for (const QString& table : {QStringLiteral("TKASSAR"), QStringLiteral("TKASSAP")}) {
      aside.lockRows(QStringLiteral("update ") + table + QStringLiteral(" set FDESK=?") + kOpenRows +
                         QStringLiteral(" and (FDESK is null or FDESK=?)"),
                     {*desk, date, formerName});
      // Another desk's former name: that desk's Z claims them, when it
      // still has that name.
      QSqlQuery query = aside.exec(QStringLiteral("select count(*), sum(FSUMDOC) from ") + table + kOpenRows +
                                       QStringLiteral(" and FDESK like '%/%' and FDESK<>?"),
                                   {date, *desk});
      if (shell::Db::next(query)) {
        unplaced.count += query.value(0).toInt();
        (table == QStringLiteral("TKASSAP") ? unplaced.receipt : unplaced.outflow) =
            Currency::fromVariant(query.value(1));
      }
    }
    aside.commit();
  } catch (const shell::DbError&) {
    try {
      if (aside.inTransaction()) aside.rollback();
    } catch (const shell::DbError&) {
      // The connection that failed is told by the first error.
    }
    throw;
  }
  return unplaced;
}

QString unplacedOrdersText(const UnplacedOrders& unplaced) {
  if (unplaced.count == 0) return {};
  return QStringLiteral(
             "В Z-отчёт не вошли открытые кассовые ордера за эту дату, записанные под прежним именем другой кассы: "
             "%1 шт., приход %2, расход %3. Они сохранены открытыми; их посчитает Z-отчёт кассы с тем же именем "
             "компьютера и номером кассы.")
      .arg(unplaced.count)
      .arg(shiftNumber(unplaced.receipt), shiftNumber(unplaced.outflow));
}

void markShiftClosed(shell::Db& db, const QDate& date, const ShiftFigures& counted, const ZMarkWaits& waits) {
  const std::optional<QString> desk = shiftDesk(db);
  if (!onServer(db)) {
    shell::PostingUnit unit(db);
    markRows(db, date, counted, desk, false);
    unit.commit(shell::PostingUnit::CommitMode::CommitRetaining);
    return;
  }
  // The register has closed its shift by now: the mark must get in. It goes
  // in a transaction of its own that waits for a desk holding one of the
  // rows (the cash book's mover gives the orders their balance) and then
  // reads the rows as that desk left them; one that meets a conflict (the
  // holder committed as it was being waited for) begins again, up to the
  // attempts given, each waiting only what is left of the one wait. A desk
  // that holds a row the whole wait ends it.
  shell::Db& aside = db.aside();
  QElapsedTimer waited;
  waited.start();
  for (int attempt = 1;; ++attempt) {
    try {
      if (aside.inTransaction()) aside.rollback();
      const qint64 left = qint64(waits.lockWaitSeconds) * 1000 - waited.elapsed();
      aside.beginReadCommitted(std::max(1, int((left + 500) / 1000)));
      markRows(aside, date, counted, desk, true);
      aside.commit();
      return;
    } catch (const shell::DbError& error) {
      try {
        if (aside.inTransaction()) aside.rollback();
      } catch (const shell::DbError&) {
        // The connection that failed is told by the first error.
      }
      if (!error.isUpdateConflict() || error.isLockTimeout() || attempt >= waits.attempts ||
          waited.elapsed() >= qint64(waits.lockWaitSeconds) * 1000)
        throw;
    }
  }
}

QStringList ZStart::notes() const {
  QStringList lines;
  for (const QString& line : {printedSalesNote(printed), tapeWordNote(byCashierWord), unplacedOrdersText(unplaced),
                              otherDatesNote(otherDates, otherDatesTaken)})
    if (!line.isEmpty()) lines << line;
  return lines;
}

ZStart startZ(shell::Db& db, const QDate& date, const ZStartOptions& options, const ZQuestions& questions,
              FiscalContext* fiscal) {
  ZStart start;
  const auto failed = [&start](const shell::DbError& error, const QString& told) {
    start.outcome = ZStart::Outcome::Failed;
    start.error = error;
    start.failure = told;
    return start;
  };
  const auto ask = [&questions](const auto& hook, const QString& text) {
    return hook && hook(questions.caption, text);
  };
  // A receipt whose end a press left unknown is settled first, as the next
  // press would settle it: the register's count, else the cashier's word.
  if (fiscal) {
    TapeCashier cashier;
    cashier.ask = questions.ask;
    cashier.askDefaultNo = questions.askDefaultNo;
    cashier.tell = fiscal->say;
    try {
      settleReceiptNote(db, *fiscal, cashier);
    } catch (const shell::DbError& error) {
      return failed(error, QStringLiteral("Z-отчёт не снят: не удалось выяснить, проведена ли продажа, чек которой "
                                          "печатался последним (подробности в журнале событий). Ничего не изменено; "
                                          "повторите Z-отчёт."));
    }
  }
  // A receipt on paper (or one that may be) is money the register's Z
  // counts: its sale is posted first, or kept as it is; never purged.
  const Devices* devices = fiscal ? &fiscal->devices : nullptr;
  try {
    start.printed = printedUnpostedSales(db, devices);
    start.byCashierWord = tapeWordSales(db, date);
  } catch (const shell::DbError& error) {
    return failed(error, QStringLiteral("Z-отчёт не снят: не удалось прочитать непроведённые продажи (подробности в "
                                        "журнале событий). Ничего не изменено; повторите Z-отчёт."));
  }
  if (!start.printed.empty() && !ask(questions.askDefaultNo, printedSalesQuestion(start.printed))) {
    start.outcome = ZStart::Outcome::Stopped;
    return start;
  }
  try {
    if (options.purgeUnposted) start.purged = purgeUnpostedSales(db, devices);
    if (db.openPostingUnits() == 0) db.commitRetaining();
  } catch (const shell::DbError& error) {
    return failed(error, QStringLiteral("Z-отчёт не снят: непроведённые продажи не удалось убрать (подробности в "
                                        "журнале событий). Ничего не изменено; повторите Z-отчёт."));
  }
  if (!options.closesOrders) return start;
  try {
    // The orders no desk owns become this desk's before it counts them: the
    // first Z takes them, no second one counts them again.
    start.unplaced = claimOrphanOrders(db, date, options.formerName);
  } catch (const shell::DbError& error) {
    return failed(error,
                  QStringLiteral("Z-отчёт не снят: кассовые ордера, не отнесённые ни к одной кассе, не удалось отнести "
                                 "к этой кассе (подробности в журнале событий). Ничего не изменено; повторите "
                                 "Z-отчёт."));
  }
  // The register's Z closes its whole shift, midnight or not; the Z of a
  // date closes that date's orders, and those of the shift's other dates
  // when the cashier says so.
  try {
    start.otherDates = openOrdersOfOtherDates(db, date);
  } catch (const shell::DbError& error) {
    return failed(error, QStringLiteral("Z-отчёт не снят: не удалось прочитать открытые кассовые ордера других дат "
                                        "(подробности в журнале событий). Повторите Z-отчёт."));
  }
  if (!start.otherDates.empty()) start.otherDatesTaken = ask(questions.ask, otherDatesQuestion(start.otherDates, date));
  return start;
}

QString zNotRecordedText(const shell::DbError& error, bool registerClosed) {
  const QString why = error.isUpdateConflict()
                          ? QStringLiteral("другое рабочее место всё это время держало кассовые ордера этой смены")
                          : QStringLiteral("база данных не приняла запись (подробности в журнале событий)");
  QString text = QStringLiteral("Смена кассы в базе данных не закрыта: ") + why + QStringLiteral(".\n");
  if (registerClosed) text += QStringLiteral("Z-отчёт на ККМ снят, смена ККМ закрыта. ");
  text += QStringLiteral(
      "Кассовые ордера смены сохранены в базе как были, суммы Z-отчёта показаны в окне.\n"
      "Нажмите «Z-отчет» ещё раз: будет записано только закрытие смены в базе");
  text += registerClosed ? QStringLiteral(", ККМ второй раз печатать не будет.") : QStringLiteral(".");
  return text;
}

// The operations log's lines write the revenue with a point, as its other
// lines write their numbers, whatever separator the window shows.
QString xReportLogLine(const QString& user, const QDateTime& now, const ShiftFigures& figures,
                       const shell::MessageTable& messages) {
  return user + QStringLiteral(" Х-отчет ") + moment(now) + QLatin1Char(' ') + messages.mess(kCashPage, 4) +
         QLatin1Char(' ') + figures.cashRevenue().toString();
}

QString zReportLogLine(const QString& user, const QDateTime& now, const ShiftFigures& figures,
                       const shell::MessageTable& messages) {
  return user + QLatin1Char(' ') + messages.mess(kCashPage, 10) + QLatin1Char(' ') + moment(now) + QLatin1Char(' ') +
         messages.mess(kCashPage, 4) + QStringLiteral("  ") + figures.cashRevenue().toString();
}

QString zReportFileName(const QDateTime& now, const QDate& shiftDate) {
  return now.toString(QStringLiteral("dd_MM_yyyy_hh_mm_ss")) + QStringLiteral("_за_") +
         shiftDate.toString(QStringLiteral("dd_MM_yyyy")) + QStringLiteral("_Z_отчет.txt");
}

ZFileResult writeZReportFile(const QString& path, const QStringList& lines, QString* error) {
  if (QFile::exists(path)) return ZFileResult::Exists;
  QByteArray text;
  for (const QString& line : lines) text += line.toUtf8() + "\r\n";
  text += "\f\r\n";
  // Written beside and renamed when whole and on the disk: neither a full disk
  // nor a stop part-way leaves a part of the report standing as the report.
  shell::WholeFile file(path);
  if (file.open() && file.write(text) == text.size()) {
    // A file made meanwhile by someone else is not replaced either.
    if (QFile::exists(path)) return ZFileResult::Exists;
    if (file.commit()) return ZFileResult::Written;
  }
  if (error) *error = QStringLiteral("Z-отчёт в файл не записан: ") + file.error();
  return ZFileResult::Failed;
}

std::vector<PeriodRow> periodList(shell::Db& db, CashDirection direction, const QDate& from, const QDate& to,
                                  const std::optional<QString>& cashier) {
  const QString table = direction == CashDirection::Receipt ? QStringLiteral("TKASSAP") : QStringLiteral("TKASSAR");
  QString sql = QStringLiteral("select FDATE, FAVTOR, sum(FSUMDOC) from ") + table +
                QStringLiteral(" where FDATE between ? and ?");
  QVariantList values{from, to};
  if (cashier) {
    sql += QStringLiteral(" and FAVTOR like ?");
    values << QStringLiteral("%") + cashier->left(kCashierMatchLength) + QStringLiteral("%");
  }
  sql += QStringLiteral(" group by FDATE, FAVTOR");
  QSqlQuery query = db.exec(sql, values);
  std::vector<PeriodRow> rows;
  while (shell::Db::next(query))
    rows.push_back(
        {query.value(0).toDate(), query.value(1).toString().trimmed(), Currency::fromVariant(query.value(2))});
  return rows;
}

reports::DataSource periodSource(const std::vector<PeriodRow>& rows) {
  reports::DataSource source;
  source.name = QStringLiteral("SQL_kassa");
  source.fields = {QStringLiteral("FDATE"), QStringLiteral("FAVTOR"), QStringLiteral("SUM1")};
  for (const PeriodRow& row : rows) source.rows.push_back({row.date, row.author, row.sum.toDouble()});
  return source;
}

}  // namespace fiscal
