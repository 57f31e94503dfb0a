/*
 * Turns purchase lines, stock balances and goods cards into the rows of an order list, totals the
 * ordered rows and writes them to TZP as one request. loadAssortment fills each order cell with a
 * mark; a quantity put in its place makes the row ordered, and isOrdered is the one test by which
 * requestTotal and writeRequest pick their rows. The total uses the costs loaded with the rows,
 * while writeRequest reads each card again, so the sums written can differ from the total when a
 * cost changed in between.
 */
#include "wholesale/zp_request.h"

#include "shell/db.h"
#include "shell/db_error.h"
#include "shell/posting_unit.h"
#include "shell/shared_routines.h"
#include "stock/stock_on_date.h"

#include <QHash>
#include <QSqlQuery>
#include <QSqlRecord>

namespace wholesale {

namespace {

struct Card {
  shell::Currency minimum;
  QString name;
  QString unit;
  shell::Currency cost;
  shell::Currency price;
};

// The receipts whose lines make the assortment: one supplier's, or every live one.
QString receiptsOf(const AssortmentRequest& request) {
  return request.supplier ? QStringLiteral("select FID from TDPRICHOD where FFIRM = ?")
                          : QStringLiteral("select FID from TDPRICHOD where FUD = 0");
}

// The values must match the placeholders of receiptsOf: one for a supplier, none otherwise. Both
// statements in loadAssortment that embed that subquery hold it once, so this list serves either.
QVariantList receiptValues(const AssortmentRequest& request) {
  return request.supplier ? QVariantList{request.supplier->trimmed()} : QVariantList{};
}

// Every purchase line of one supplier is a row of its own (the line key is
// read); the whole assortment by code reads no key, so equal lines of one
// receipt make one row.
QString assortmentSql(const AssortmentRequest& request) {
  const bool withKey = request.supplier.has_value() || request.order == AssortmentOrder::ByName;
  return QStringLiteral(
             "select distinct FDESCR, %1FCENAZ, FIZM, FTOVAR, FNUMDOC from TDDPRICHOD where FNUMDOC in (%2) "
             "order by %3 asc")
      .arg(withKey ? QStringLiteral("FID, ") : QString(), receiptsOf(request),
           request.order == AssortmentOrder::ByName ? QStringLiteral("FDESCR") : QStringLiteral("FTOVAR"));
}

}  // namespace

// Balance 4.9999 against minimum 5 leaves one unit and gives "XXXX"; balance 5 leaves zero and
// gives "0". A negative balance marks the row even when the minimum is zero.
QString orderMark(shell::Currency minimum, shell::Currency balance) {
  return (minimum - balance).units() > 0 ? kOrderMark.toString() : kNoOrder.toString();
}

std::vector<RequestRow> loadAssortment(shell::Db& db, const AssortmentRequest& request) {
  std::vector<int> goods;
  QSqlQuery assortment = db.exec(assortmentSql(request), receiptValues(request));
  // FTOVAR is the fourth column without the line key and the fifth with it, so its place is looked
  // up by name.
  const int goodsColumn = assortment.record().indexOf(QStringLiteral("FTOVAR"));
  while (shell::Db::next(assortment)) goods.push_back(assortment.value(goodsColumn).toInt());

  QHash<int, shell::Currency> stock;
  const stock::StockStatement onHand = stock::stockOnDate(db, request.warehouse, request.date);
  QSqlQuery balances = db.exec(QStringLiteral("select o.FTOVAR, o.FITOGO from (%1) o").arg(onHand.sql), onHand.values);
  while (shell::Db::next(balances))
    stock.insert(balances.value(0).toInt(), shell::Currency::fromVariant(balances.value(1)));

  // Only the cards the assortment names, read in one statement.
  QHash<int, Card> cards;
  QSqlQuery live =
      db.exec(QStringLiteral("select FID, FMINOST, FDESCR, FIZM, FCENAZ, FCENAR from TNOMENKL where FUD = 0 "
                             "and FID in (select FTOVAR from TDDPRICHOD where FNUMDOC in (%1))")
                  .arg(receiptsOf(request)),
              receiptValues(request));
  while (shell::Db::next(live))
    cards.insert(live.value(0).toInt(),
                 {shell::Currency::fromVariant(live.value(1)), live.value(2).toString().trimmed(),
                  live.value(3).toString().trimmed(), shell::Currency::fromVariant(live.value(4)),
                  shell::Currency::fromVariant(live.value(5))});

  std::vector<RequestRow> rows;
  // The same goods can come several times, since lines read with their key are not merged; each
  // occurrence makes its own row, all sharing one balance and one card.
  for (int id : goods) {
    const auto balance = stock.constFind(id);
    const auto card = cards.constFind(id);
    if (balance == stock.constEnd() || card == cards.constEnd()) continue;
    rows.push_back({*balance, card->minimum, orderMark(card->minimum, *balance), id, card->name, card->unit, card->cost,
                    card->price});
  }
  return rows;
}

QChar quantityKey(QChar typed) {
  // isDigit also accepts the digits of other scripts; the code limit leaves only 0 to 9.
  if (typed.isDigit() && typed.unicode() < 128) return typed;
  if (typed == u' ' || typed == u'\b') return typed;
  if (typed == u',' || typed == u'-' || typed == u'.' || typed == u'=') return u',';
  return {};
}

std::optional<shell::Currency> readRequestQuantity(const QString& text, QString* reason) {
  return shell::readAmount(text, shell::AmountRule::NotNegative, reason);
}

// The marks are compared as text, not as amounts: a typed "0" leaves the row out, while "0,00"
// counts as ordered.
bool isOrdered(const RequestRow& row) {
  const QString cell = row.order.trimmed();
  return cell != kNoOrder && cell != kOrderMark;
}

// Both the product and the running sum are checked, so an overflow at either step gives none
// instead of a wrong total. Quantity 2 at cost 45.5 and quantity 1 at cost 120 give 91 + 120 =
// 211.
std::optional<shell::Currency> requestTotal(const std::vector<RequestRow>& rows) {
  shell::Currency total;
  for (const RequestRow& row : rows) {
    if (!isOrdered(row)) continue;
    const auto line = shell::StrtocurrMy(row.order).checkedProduct(row.cost);
    if (!line) return std::nullopt;
    const auto sum = total.checkedSum(*line);
    if (!sum) return std::nullopt;
    total = *sum;
  }
  return total;
}

RequestWritten writeRequest(shell::Db& db, const std::vector<RequestRow>& rows, const RequestHeaderValues& header,
                            const QDateTime& now) {
  // An exception from any row leaves before the commit, so lines already inserted for earlier rows
  // do not stay.
  shell::PostingUnit unit(db);
  RequestWritten written;
  // The request number and the line keys come from the same counter, so request numbers have gaps:
  // with a step of one, request 100 of three lines uses 101 to 103 for its lines.
  written.number = db.idCounter(QStringLiteral("GEN_TZP_ID"));
  const QString firm = header.firm.trimmed();
  const QString supplier = header.general ? firm : header.supplier.trimmed();
  for (const RequestRow& row : rows) {
    if (!isOrdered(row)) continue;
    QString reason;
    const auto quantity = readRequestQuantity(row.order, &reason);
    if (!quantity)
      throw shell::DbError(QStringLiteral("Заявка не записана: строка кода %1: %2").arg(row.goods).arg(reason), {}, {});
    // The card's price at the time of writing; the loaded row when the card went meanwhile.
    Card card{row.minimum, row.name, row.unit, row.cost, row.price};
    // The statement does not test FUD, so a card marked deleted since the list was loaded still
    // supplies its name, unit and cost.
    shell::PreparedQuery current =
        db.execPrepared(QStringLiteral("select FDESCR, FIZM, FCENAZ from TNOMENKL where FID = ?"), {row.goods});
    if (current.next())
      card = {row.minimum, current.value(0).toString().trimmed(), current.value(1).toString().trimmed(),
              shell::Currency::fromVariant(current.value(2)), row.price};
    const auto sum = card.cost.checkedProduct(*quantity);
    if (!sum)
      throw shell::DbError(QStringLiteral("Заявка не записана: сумма строки кода %1 больше допустимой").arg(row.goods),
                           {}, {});
    // Every line carries the same date and supplier; the request list shows a request once per
    // distinct pair of these, so differing values would split it into several rows.
    db.execPrepared(
        QStringLiteral("insert into TZP (FID, FNUMDOC, FTOVAR, FDESCR, FIZM, FKOL, FCENAZ, FSUMZ, FDATE, "
                       "FTIME, FFIRM, FPOST, FUD) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0)"),
        {db.idCounter(QStringLiteral("GEN_TZP_ID")), written.number, row.goods, card.name.left(200), card.unit.left(5),
         quantity->toVariant(), card.cost.toVariant(), sum->toVariant(), now.date(), now.time(), firm, supplier});
    ++written.lines;
  }
  unit.commit();
  return written;
}

}  // namespace wholesale
