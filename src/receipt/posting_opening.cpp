/*
 * Prepares the posting window for a new document: clears the old one, then fills in the firm and
 * warehouse from the settings and returns what the window should show.
 */
#include "receipt/posting_opening.h"

#include "receipt/receipt_opening.h"
#include "shell/db.h"

namespace receipt {

NewPosting resetPosting(const ReceiptContext& context, PostingDocument& document, const QDateTime& now) {
  const shell::Settings& settings = context.services.settings;
  NewPosting shown;
  // Clearing comes first, so that the defaults set below are not wiped by it.
  shown.dateWarning = clearForNewDocument(context, document, now, context.services.messages.mess(1, 45));
  document.posting_done = false;

  QString code, name;
  QSqlQuery firm = context.db().exec(QStringLiteral("select FOBJECT, FSHORTNAME from TFIRM where FOBJECT = ?"),
                                     {settings.firm.trimmed()});
  // An unknown firm leaves both code and name empty.
  if (shell::Db::next(firm)) {
    code = firm.value(0).toString().trimmed();
    name = firm.value(1).toString().trimmed();
  }
  document.setVle(VleFirmCode, QStringLiteral("Firm1"), code);
  document.setVle(VleFirmName, QStringLiteral("Namefirm1"), name);

  QString warehouseName;
  bool number = false;
  const int own = settings.sklad.trimmed().toInt(&number);
  // A setting that is no number skips the query. Its text still goes into the key row, but the
  // name stays blank, so arrivalWarehouse returns none.
  if (number) {
    const QVariant found = context.db().scalar(QStringLiteral("select FDESCR from TSKLAD where FID = ?"), {own});
    if (found.isValid()) warehouseName = found.toString().trimmed();
  }
  document.setVle(VleWarehouseKey, QStringLiteral("sklad1"), settings.sklad.trimmed());
  document.setVle(VleWarehouseName, QStringLiteral("Namesklad1"), warehouseName);
  // Both fields must repeat the names in the VLE rows, because postingFirmCode and
  // arrivalWarehouse compare the two.
  document.ed_firm = name;
  document.ed_sklad = warehouseName;

  // Only "0" locks the prices; a blank setting leaves them editable.
  shown.pricesEditable = settings.avt_cena.trimmed() != QStringLiteral("0");
  shown.packagesShown = settings.upak;
  shown.piecesBoxShown = settings.siz;
  return shown;
}

}  // namespace receipt
