/*
 * Keeps a list of "name=value" lines addressed by row number and fills the ones for the firm, the
 * warehouse and the buyer. setOpeningParties takes the three keys from the settings, looks each up
 * in the database, writes code and name into the list and returns the names and the firm's
 * discount to the caller.
 */
#include "sale/vle_list.h"

#include "shell/db.h"
#include "shell/settings.h"
#include "shell/shared_routines.h"

namespace sale {

namespace {

// The first row's columns of a one-row read, empty values when there is none.
QVariantList firstRow(shell::Db& db, const QString& sql, const QVariant& key, int columns) {
  QSqlQuery query = db.exec(sql, {key});
  QVariantList row;
  const bool found = shell::Db::next(query);
  // The list has the requested length even without a row, so callers may index it unchecked.
  for (int i = 0; i < columns; ++i) row << (found ? query.value(i) : QVariant());
  return row;
}

QString text(const QVariant& value) { return value.toString().trimmed(); }

}  // namespace

VleList::VleList()
    : VLE{QStringLiteral("Firm1="),
          QStringLiteral("Namefirm1="),
          QStringLiteral("sklad1="),
          QStringLiteral("Namesklad1="),
          QString(),
          QString(),
          QString(),
          QString(),
          QStringLiteral("pokup="),
          QStringLiteral("Namepokup=")} {}

QString VleList::vleValue(int row) const {
  if (row < 0 || row >= VLE.size()) return {};
  return shell::GetValNameP(VLE.at(row));
}

// Grows the list up to the row: writing row 12 of a ten-row list appends three empty lines first.
// The row must not be negative.
void VleList::setVle(int row, const QString& name, const QString& value) {
  while (VLE.size() <= row) VLE.append(QString());
  VLE[row] = name + u'=' + value;
}

OpeningParties setOpeningParties(shell::Db& db, const shell::Settings& s, VleList& list) {
  OpeningParties parties;
  const QString firmSql = QStringLiteral("select FOBJECT, FSHORTNAME, FSKIDKA_POKUP from TFIRM where FOBJECT = ?");
  const QVariantList firm = firstRow(db, firmSql, s.firm, 3);
  list.setVle(VleFirmCode, QStringLiteral("Firm1"), text(firm.at(0)));
  list.setVle(VleFirmName, QStringLiteral("Namefirm1"), text(firm.at(1)));
  parties.firmName = text(firm.at(1));
  parties.firmDiscount = shell::Currency::fromVariant(firm.at(2));

  list.setVle(VleWarehouseKey, QStringLiteral("sklad1"), s.sklad);
  bool keyOk = false;
  const int warehouse = s.sklad.trimmed().toInt(&keyOk);
  // A key that is not a whole number skips the query; the name stays empty and is still written
  // below, replacing an earlier one.
  if (keyOk)
    parties.warehouseName =
        text(firstRow(db, QStringLiteral("select FDESCR from TSKLAD where FID = ?"), warehouse, 1).at(0));
  list.setVle(VleWarehouseName, QStringLiteral("Namesklad1"), parties.warehouseName);

  // Buyers are read from TFIRM like the firm itself, so the same query serves; the discount column
  // is not taken.
  const QVariantList buyer = firstRow(db, firmSql, s.pokup, 2);
  list.setVle(VleBuyerCode, QStringLiteral("pokup"), text(buyer.at(0)));
  list.setVle(VleBuyerName, QStringLiteral("Namepokup"), text(buyer.at(1)));
  parties.buyerName = text(buyer.at(1));
  return parties;
}

}  // namespace sale
