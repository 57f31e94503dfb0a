/*
 * Reads stored sales by document number, either to show them or to edit them again. For showing,
 * the lines are read with sums and packs calculated here, and the grid takes its titles, fields
 * and cell texts by column position. For editing, the header is read first and then passed on with
 * the document to be filled: its number selects the lines, its other values fill the fields around
 * them. The lines shown are separate values, while loading for editing replaces the lines of the
 * document itself.
 */
#include "sale/shown_sale.h"

#include "sale/sale_document.h"
#include "sale/sale_totals.h"
#include "shell/db.h"

#include <QDate>
#include <QTime>
#include <algorithm>
#include <iterator>

namespace sale {

// Titles, fields and the cases of shownSaleCell match by position alone, so a column added or
// moved in one must change in all three. Position 3, for example, is "SN-номер", FSHKOD and
// line.FSHKOD.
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
  // A column name cannot be bound as a parameter, so it is joined into the statement, and only a
  // name found in the fixed list gets that far. Upper-casing lets "fkol" match FKOL.
  const bool stored = shownSaleFields().contains(field) && field != u"FSUMRS" && field != u"FSUMZS" && field != u"FUP";
  QString sql = QStringLiteral(
      "select FID, FNS, FTOVAR, FDESCR, FIZM, FSHKOD, FKOL, FCENAR, FCENAZ, FKOLUP from TDDRASCHOD where FNUMDOC = ?");
  // FID as the second key keeps lines with equal values in the same order from one read to the
  // next.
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
    // Each sum is rounded for its own line: 1.234 at 5.50 is 6.787 and becomes 6.79.
    line.FSUMZS = roundedProduct(line.FKOL, line.FCENAZ, 2);
    line.FSUMRS = roundedProduct(line.FKOL, line.FCENAR, 2);
    // wholePacks is called only with a pack size above zero; a line without one shows 0 packs.
    line.FUP = line.FKOLUP > Currency() ? wholePacks(line.FKOL, line.FKOLUP) : 0;
    lines.push_back(line);
  }
  if (field == u"FSUMRS" || field == u"FSUMZS" || field == u"FUP") {
    // The rows arrive in FID order here, and the stable sort keeps it among equals, as the second
    // key does in the statement: sums 50, 20, 50 of FID 1, 2, 3 come out as 2, 1, 3.
    std::stable_sort(lines.begin(), lines.end(), [&field](const ShownSaleLine& a, const ShownSaleLine& b) {
      if (field == u"FUP") return a.FUP < b.FUP;
      return field == u"FSUMRS" ? a.FSUMRS < b.FSUMRS : a.FSUMZS < b.FSUMZS;
    });
  }
  return lines;
}

QString shownSaleNotPostedText(const QString& number) {
  return QStringLiteral(
             "\nНа экране продажа № %1, открытая из журнала только для просмотра: провести её здесь нельзя, и в ней "
             "ничего не изменено. Новую продажу начните с новой продажи; непроведённую продажу откройте из журнала "
             "для изменения и проведите.")
      .arg(number);
}

// Gives an empty text for a column outside 0 to 10.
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

namespace {

QString text(const QVariant& value) { return value.toString().trimmed(); }

}  // namespace

// FFIRM holds the buyer and FPFIRM the selling firm, so TFIRM is joined twice, as b and as f. The
// left joins keep a sale whose journal row, firm or warehouse is absent: its names are then empty,
// its journal key 0 and both flags false. Values are read by position, so the select list and the
// indexes below change together.
std::optional<StoredSaleHeader> readStoredSaleHeader(shell::Db& db, const QString& number) {
  QSqlQuery query = db.exec(
      QStringLiteral("select d.FNUMDOC, d.FDATE, d.FTIME, d.FOSN, d.FAVTOR, d.FSUMR, d.FSUMZ, d.FPORDER, d.FFIRM, "
                     "d.FPFIRM, d.FSCLAD, j.FREG2, j.FBEZNAL, j.FID, b.FSHORTNAME, f.FSHORTNAME, w.FDESCR "
                     "from TDRASCHOD d left join TJRASCHOD j on j.FNUMDOC = d.FNUMDOC "
                     "left join TFIRM b on b.FOBJECT = d.FFIRM left join TFIRM f on f.FOBJECT = d.FPFIRM "
                     "left join TSKLAD w on w.FID = d.FSCLAD where d.FNUMDOC = ?"),
      {number.trimmed()});
  if (!shell::Db::next(query)) return std::nullopt;
  StoredSaleHeader header;
  header.number = text(query.value(0));
  header.date = query.value(1).toDate().toString(QStringLiteral("dd.MM.yyyy"));
  header.time = query.value(2).toTime().toString(QStringLiteral("hh:mm:ss"));
  header.basis = text(query.value(3));
  header.author = text(query.value(4));
  header.FSUMR = Currency::fromVariant(query.value(5));
  header.FSUMZ = Currency::fromVariant(query.value(6));
  header.cashOrder = query.value(7).toLongLong();
  header.buyerCode = text(query.value(8));
  header.firmCode = text(query.value(9));
  // A null warehouse must stay empty, because toInt would turn it into the key "0".
  header.warehouseKey = query.value(10).isNull() ? QString() : QString::number(query.value(10).toInt());
  header.isReturn = query.value(11).toInt() == 1;
  header.card = query.value(12).toInt() == 1;
  header.journalKey = query.value(13).toInt();
  header.buyerName = text(query.value(14));
  header.firmName = text(query.value(15));
  header.warehouseName = text(query.value(16));
  return header;
}

void loadSaleForEditing(shell::Db& db, const StoredSaleHeader& header, SaleDocument& document) {
  // The select list follows the document's column numbers, since the loop uses one index for both.
  // The statement runs before the lines are cleared, so if it fails the document keeps its old
  // ones. Sums and packs are taken as stored, not recalculated.
  QSqlQuery lines = db.exec(QStringLiteral("select l.FNS, l.FTOVAR, l.FDESCR, l.FIZM, l.FUP, l.FKOL, l.FCENAR, "
                                           "l.FSUMRS, l.FCENAZ, l.FSUMZS, l.FSHKOD, g.FSKLAD, l.FKOLUP, l.FSKIDKAD, "
                                           "l.FMARKA from TDDRASCHOD l left join TNOMENKL g on g.FID = l.FTOVAR "
                                           "where l.FNUMDOC = ? order by l.FNS, l.FID"),
                            {header.number});
  document.clearLines();
  // These columns go in as Currency through setAmount, the others as trimmed text.
  const int amounts[] = {ColQuantity, ColPrice, ColSum, ColCost, ColCostSum, ColPackSize, ColDiscount};
  while (shell::Db::next(lines)) {
    const int row = document.appendLine();
    for (int column = 0; column < ColumnCount; ++column) {
      const QVariant value = lines.value(column);
      if (std::find(std::begin(amounts), std::end(amounts), column) != std::end(amounts))
        document.setAmount(row, column, Currency::fromVariant(value));
      else
        document.setCell(row, column, value.isNull() ? QString() : text(value));
    }
  }
  document.currentRow = document.isEmpty() ? 0 : 1;
  document.setVle(VleFirmCode, QStringLiteral("Firm1"), header.firmCode);
  document.setVle(VleFirmName, QStringLiteral("Namefirm1"), header.firmName);
  document.setVle(VleWarehouseKey, QStringLiteral("sklad1"), header.warehouseKey);
  document.setVle(VleWarehouseName, QStringLiteral("Namesklad1"), header.warehouseName);
  document.setVle(VleBuyerCode, QStringLiteral("pokup"), header.buyerCode);
  document.setVle(VleBuyerName, QStringLiteral("Namepokup"), header.buyerName);
  document.e_osn = header.basis;
  document.e_numdoc = header.number;
  document.e_date = header.date;
  document.e_time = header.time;
  document.CBx_v_p = header.isReturn ? 1 : 0;
  document.ChBx_beznal = header.card;
  // Reached only when every line was read: an exception earlier leaves these three members as they
  // were.
  document.shown.reset();
  document.journalView = false;
  document.saved = true;
}

}  // namespace sale
