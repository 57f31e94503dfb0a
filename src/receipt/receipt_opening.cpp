/*
 * Prepares a ReceiptDocument for a new receipt and collects what its window needs to show.
 * resetReceipt drives it: clearForNewDocument empties the document and checks the computer's date,
 * then the own firm, the warehouse list and the display switches are taken from the settings and
 * the database. The settings object is shared and is changed here as well as read, so the clearing
 * has to come before the firm is looked up.
 */
#include "receipt/receipt_opening.h"

#include "shell/db.h"

#include <QSqlQuery>
#include <cstdlib>

namespace receipt {

namespace {

constexpr int kDateWarningDays = 11;

}  // namespace

bool receiptDateLooksWrong(const QDate& latest, const QDateTime& now) {
  if (!latest.isValid()) return false;
  // Whole days between the latest date's midnight and this moment.
  const qint64 seconds = QDateTime(latest, QTime(0, 0)).secsTo(now);
  // The division drops the part day. With a latest date of 1 June, 11 June 23:59 is 10 whole days
  // away and passes, while 12 June 00:00 is 11 and warns; a clock running behind is caught the
  // same way through the absolute value.
  return std::llabs(seconds) / 86400 >= kDateWarningDays;
}

std::vector<ReceiptWarehouse> receiptWarehouses(const ReceiptContext& context) {
  QSqlQuery query;
  if (context.settings().msklad) {
    query =
        context.db().exec(QStringLiteral("select FID, FKOD, FDESCR from TSKLAD where FMOL <> 'reserv' or FMOL is null "
                                         "order by FID"));
  } else {
    bool number = false;
    const int own = context.settings().sklad.trimmed().toInt(&number);
    // A sklad setting that is no number offers no warehouse, and no query is run.
    if (!number) return {};
    query = context.db().exec(QStringLiteral("select FID, FKOD, FDESCR from TSKLAD where FID = ?"), {own});
  }
  std::vector<ReceiptWarehouse> warehouses;
  while (shell::Db::next(query))
    warehouses.push_back(
        {query.value(0).toInt(), query.value(1).toString().trimmed(), query.value(2).toString().trimmed()});
  return warehouses;
}

std::vector<ReceiptWarehouse> destinationWarehouses(const ReceiptContext& context) {
  QSqlQuery query = context.db().exec(QStringLiteral("select FID, FKOD, FDESCR from TSKLAD order by FID"));
  std::vector<ReceiptWarehouse> warehouses;
  while (shell::Db::next(query))
    warehouses.push_back(
        {query.value(0).toInt(), query.value(1).toString().trimmed(), query.value(2).toString().trimmed()});
  return warehouses;
}

void newDocumentHeader(ReceiptDocument& document, const QDateTime& now, const QString& basis) {
  document.doc_posted = false;
  document.doc_saved = false;
  document.save_error = false;
  document.ed_num.clear();
  document.ed_date = now.date().toString(QStringLiteral("dd.MM.yyyy"));
  document.ed_osn = basis;
  document.ed_itog_z.clear();
  document.ed_itog_r.clear();
}

bool clearForNewDocument(const ReceiptContext& context, ReceiptDocument& document, const QDateTime& now,
                         const QString& basis) {
  shell::Settings& settings = context.services.settings;
  // These two writes change the shared settings, not a copy, and they stay in place even if the
  // query below throws.
  if (settings.firm.trimmed().isEmpty()) settings.firm = QStringLiteral("0");
  if (settings.firm2.trimmed().isEmpty()) settings.firm2 = QStringLiteral("0");

  const QVariant latest = context.db().scalar(QStringLiteral("select max(FDATE) from TDPRICHOD"));
  const bool dateWarning = !latest.isNull() && receiptDateLooksWrong(latest.toDate(), now);

  document.clearLines();
  newDocumentHeader(document, now, basis);
  document.currentRow = 0;
  document.scannedCode.clear();
  document.SpinEdit1 = qBound(0, settings.okrug, 2);
  return dateWarning;
}

NewReceipt resetReceipt(const ReceiptContext& context, ReceiptDocument& document, const QDateTime& now) {
  const shell::Settings& settings = context.services.settings;
  NewReceipt shown;
  // Must run first: it turns an empty firm setting into "0", which the firm query below then binds
  // through the same settings object.
  shown.dateWarning = clearForNewDocument(context, document, now, context.services.messages.mess(1, 10));
  document.cbx_s_p = Purchase;
  document.kindLocked = false;
  document.destinationWarehouse.reset();

  QSqlQuery firm = context.db().exec(QStringLiteral("select FOBJECT, FSHORTNAME from TFIRM where FOBJECT = ?"),
                                     {settings.firm.trimmed()});
  // When no firm matches, VLE rows 0 and 1 are not written here, and ed_firm takes whatever name
  // row 1 holds.
  if (shell::Db::next(firm)) {
    document.setVle(VleFirmCode, QStringLiteral("Firm1"), firm.value(0).toString().trimmed());
    document.setVle(VleFirmName, QStringLiteral("Namefirm1"), firm.value(1).toString().trimmed());
  }
  document.ed_firm = document.vleValue(VleFirmName);

  shown.warehouses = receiptWarehouses(context);
  bool number = false;
  const int own = settings.sklad.trimmed().toInt(&number);
  // Finds the list position of the store's own warehouse: with ids 1, 2, 5 and sklad "5" the row
  // is 2. If sklad is not a number or not in the list, the first warehouse is taken; an empty list
  // leaves the row at -1 and the document's warehouse at 0.
  for (size_t row = 0; number && row < shown.warehouses.size(); ++row)
    if (shown.warehouses[row].id == own) shown.warehouseRow = static_cast<int>(row);
  if (shown.warehouseRow < 0 && !shown.warehouses.empty()) shown.warehouseRow = 0;
  document.warehouse = shown.warehouseRow >= 0 ? shown.warehouses[static_cast<size_t>(shown.warehouseRow)].id : 0;

  shown.pricesEditable = settings.avt_cena.trimmed() != QStringLiteral("0");
  shown.packagesShown = settings.upak;
  shown.seriesShown = settings.usn;
  shown.piecesBoxShown = settings.siz;
  return shown;
}

}  // namespace receipt
