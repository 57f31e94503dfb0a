#include "sale/shown_sale.h"

#include "sale/sale_totals.h"
#include "shell/db.h"

namespace sale {

const QStringList& shownSaleTitles() {
  static const QStringList titles = {"N",      "Код",    "Наименование", "SN-номер", "Изм.",   "Уп.",
                                     "Кол-во", "ЦенаР.", "СуммаР.",      "ЦенаЗ.",   "СуммаЗ."};
  return titles;
}

const QStringList& shownSaleFields() {
  static const QStringList fields = {"FNS",  "FTOVAR", "FDESCR", "FSHKOD", "FIZM",  "FUP",
                                     "FKOL", "FCENAR", "FSUMRS", "FCENAZ", "FSUMZS"};
  return fields;
}

std::vector<ShownSaleLine> readShownSaleLines(shell::Db& db, const QString& number, const QString& orderField) {
  // The order comes from the fixed list of the grid's fields; the sums and
  // packs are calculated, so they sort in the program.
  const QString field = orderField.toUpper();
  const bool stored = shownSaleFields().contains(field) && field != u"FSUMRS" && field != u"FSUMZS" && field != u"FUP";
  QString sql = QStringLiteral(
      "select FID, FNS, FTOVAR, FDESCR, FIZM, FSHKOD, FKOL, FCENAR, FCENAZ, FKOLUP from TDDRASCHOD where FNUMDOC = ?");
  sql += stored ? QStringLiteral(" order by ") + field + QStringLiteral(" asc, FID") : QStringLiteral(" order by FID");
  std::vector<ShownSaleLine> lines;
  QSqlQuery query = db.exec(sql, {number.trimmed()});
  while (shell::Db::next(query)) {
    ShownSaleLine line;
    line.FID = query.value(0).toInt();
    line.FNS = query.value(1).toInt();
    line.FTOVAR = query.value(2).toInt();
    line.FDESCR = query.value(3).toString().trimmed();
    line.FIZM = query.value(4).toString().trimmed();
    line.FSHKOD = query.value(5).toString().trimmed();
    line.FKOL = Currency::fromVariant(query.value(6));
    line.FCENAR = Currency::fromVariant(query.value(7));
    line.FCENAZ = Currency::fromVariant(query.value(8));
    line.FKOLUP = Currency::fromVariant(query.value(9));
    line.FSUMZS = roundedProduct(line.FKOL, line.FCENAZ, 2);
    line.FSUMRS = roundedProduct(line.FKOL, line.FCENAR, 2);
    line.FUP = line.FKOLUP > Currency() ? wholePacks(line.FKOL, line.FKOLUP) : 0;
    lines.push_back(line);
  }
  if (field == u"FSUMRS" || field == u"FSUMZS" || field == u"FUP") {
    std::stable_sort(lines.begin(), lines.end(), [&field](const ShownSaleLine& a, const ShownSaleLine& b) {
      if (field == u"FUP") return a.FUP < b.FUP;
      return field == u"FSUMRS" ? a.FSUMRS < b.FSUMRS : a.FSUMZS < b.FSUMZS;
    });
  }
  return lines;
}

QString shownSaleCell(const ShownSaleLine& line, int column) {
  switch (column) {
    case 0:
      return QString::number(line.FNS);
    case 1:
      return QString::number(line.FTOVAR);
    case 2:
      return line.FDESCR;
    case 3:
      return line.FSHKOD;
    case 4:
      return line.FIZM;
    case 5:
      return QString::number(line.FUP);
    case 6:
      return line.FKOL.toString();
    case 7:
      return line.FCENAR.toString();
    case 8:
      return line.FSUMRS.toString();
    case 9:
      return line.FCENAZ.toString();
    case 10:
      return line.FSUMZS.toString();
    default:
      return {};
  }
}

}  // namespace sale
