#include "reports/seller_debts.h"

#include "catalog/catalog_csv.h"
#include "shell/whole_file.h"

#include <QSet>
#include <QSqlQuery>

namespace reports {

using shell::Currency;

QString sellerOfEntry(const QString& entry) {
  const QString text = entry.trimmed();
  const qsizetype dash = text.indexOf(u'-');
  return dash < 0 ? QString() : text.left(dash);
}

QString extendedSearch(const QString& search, const QString& typed) {
  QString text = search;
  if (text.size() < kSearchLength) text += typed;
  // Leading blanks only: a blank typed between two words stays, so that a
  // name of several words can be found.
  qsizetype start = 0;
  while (start < text.size() && text.at(start).isSpace()) ++start;
  return text.mid(start);
}

QString sellerSalesStatement(SellerFilter filter) {
  // A document is a buyer's return when a journal row of kind 1 has its
  // number: found by the number alone ("+ 0" keeps the kind index out; with
  // it the engine walked every return of the kind index at each ask, and a
  // year's lines took fifteen times their plain read).
  const QString returned =
      QStringLiteral("exists(select 1 from TJRASCHOD j where j.FNUMDOC = b.FNUMDOC and j.FREG2 + 0 = 1)");
  // The texts come trimmed by the engine: the names' padding is most of what
  // a line carries, and converting it cost more than reading the lines.
  if (filter == SellerFilter::Lines) {
    // Each document asks once, not each of its lines: "first" keeps the
    // engine from merging the documents into the lines' statement (which
    // would ask per line again) without the sort a group by would cost.
    return QStringLiteral(
               "select a.FTOVAR, trim(a.FDESCR), iif(d.FBACK = 1, -a.FKOL, a.FKOL), trim(a.FNUMDOC), trim(a.FSN) "
               "from (select first 2147483647 b.FNUMDOC, iif(%1, 1, 0) as FBACK from TDRASCHOD b "
               "where b.FAVTOR = ? and b.FDATE between ? and ?) d join TDDRASCHOD a on a.FNUMDOC = d.FNUMDOC")
        .arg(returned);
  }
  // One goods item's few lines ask for themselves: asking for every
  // document of the period cost more than they do.
  const QString from = QStringLiteral(
      " from TDDRASCHOD a join TDRASCHOD b on a.FNUMDOC = b.FNUMDOC "
      "where b.FAVTOR = ? and b.FDATE between ? and ? and a.FTOVAR = ?");
  const QString quantity = QStringLiteral("iif(%1, -a.FKOL, a.FKOL)").arg(returned);
  if (filter == SellerFilter::OneGoods)
    return QStringLiteral("select a.FTOVAR, trim(a.FDESCR), %1, trim(a.FNUMDOC), trim(a.FSN)").arg(quantity) + from +
           QStringLiteral(" order by a.FDESCR");
  return QStringLiteral("select a.FTOVAR, a.FDESCR, sum(%1), cast(null as char(9)), cast(null as char(1))")
             .arg(quantity) +
         from + QStringLiteral(" group by a.FTOVAR, a.FDESCR");
}

std::vector<SellerLine> sellerSales(shell::Db& db, const QString& seller, const Period& period, SellerFilter filter,
                                    int goods, RowCounter* counter) {
  // An entry without a seller looks for the empty author, not for none.
  QVariantList values{seller.isNull() ? QStringLiteral("") : seller, period.from, period.to};
  if (filter != SellerFilter::Lines) values << goods;
  const QString sql = sellerSalesStatement(filter);
  QSqlQuery query = db.exec(sql, values);
  std::vector<SellerLine> lines;
  while (shell::Db::next(query)) {
    lines.push_back({query.value(0).toInt(), query.value(1).toString().trimmed(), roundedSum(query.value(2)),
                     query.value(3).toString().trimmed(), query.value(4).toString().trimmed()});
    if (counter) counter->add();
  }
  return lines;
}

QString noClientMessage() { return QStringLiteral("Не выбран клиент"); }

Debts debts(shell::Db& db, const DebtRequest& request, RowCounter* counter) {
  QString sql = QStringLiteral(
      "select a.FID, a.FNUMDOC, a.FDATE, a.FTIME, a.FSCLAD, a.FPORDER, a.FSUMZ, a.FSUMR, a.FOSN, a.FAVTOR, a.FFIRM, "
      "(select first 1 c.FSHORTNAME from TFIRM c where c.FOBJECT = a.FFIRM) "
      "from TDRASCHOD a join TJRASCHOD b on a.FNUMDOC = b.FNUMDOC "
      "where a.FDATE between ? and ?");
  QVariantList values{request.period.from, request.period.to};
  sql += request.kind == DebtKind::NotPaid ? QStringLiteral(" and a.FPORDER = 0 and b.FREG1 = 1")
                                           : QStringLiteral(" and b.FREG1 = 0");
  if (request.client) {
    sql += QStringLiteral(" and a.FFIRM = ?");
    values << *request.client;
  }
  sql += QStringLiteral(" order by a.FDATE, a.FID, b.FID");
  QSqlQuery query = db.exec(sql, values);
  Debts result;
  QSet<int> counted;
  while (shell::Db::next(query)) {
    DebtRow row;
    row.fid = query.value(0).toInt();
    row.document = query.value(1).toString().trimmed();
    row.date = query.value(2).toDate();
    row.time = query.value(3).toTime();
    row.warehouse = query.value(4).toInt();
    row.cashOrder = query.value(5).toInt();
    row.sumZ = roundedSum(query.value(6));
    row.sumR = roundedSum(query.value(7));
    row.basis = query.value(8).toString().trimmed();
    row.author = query.value(9).toString().trimmed();
    row.firm = query.value(10).toString().trimmed();
    row.client = query.value(11).toString().trimmed();
    // A document with two journal rows is listed twice but owed once.
    if (!counted.contains(row.fid)) {
      counted.insert(row.fid);
      result.total += row.sumR;
    }
    result.rows.push_back(row);
    if (counter) counter->add();
  }
  return result;
}

QStringList debtLines(const std::vector<DebtRow>& rows) {
  QStringList lines;
  for (const DebtRow& row : rows) {
    const QString line = QStringList{row.client,
                                     row.document,
                                     amountText(row.sumZ),
                                     amountText(row.sumR),
                                     row.date.toString(QStringLiteral("dd.MM.yyyy")),
                                     row.time.toString(QStringLiteral("HH:mm:ss")),
                                     row.basis,
                                     QString::number(row.warehouse),
                                     row.author}
                             .join(u';');
    if (lines.isEmpty() || lines.constLast() != line) lines << line;
  }
  return lines;
}

bool writeDebtsFile(const QString& path, const std::vector<DebtRow>& rows, QString* error) {
  QByteArray bytes;
  for (const QString& line : debtLines(rows)) bytes += catalog::encodeWindows1251(line) + "\r\n";
  const QString failure = shell::writeWholeFile(path, bytes);
  if (error) *error = failure;
  return failure.isEmpty();
}

}  // namespace reports
