#include "receipt/posting_opening.h"

#include "receipt/receipt_opening.h"
#include "shell/db.h"

namespace receipt {

NewPosting resetPosting(const ReceiptContext& context, PostingDocument& document, const QDateTime& now) {
  shell::Settings& settings = context.services.settings;
  if (settings.firm.trimmed().isEmpty()) settings.firm = QStringLiteral("0");
  if (settings.firm2.trimmed().isEmpty()) settings.firm2 = QStringLiteral("0");

  NewPosting shown;
  const QVariant latest = context.db().scalar(QStringLiteral("select max(FDATE) from TDPRICHOD"));
  shown.dateWarning = !latest.isNull() && receiptDateLooksWrong(latest.toDate(), now);

  document.clearLines();
  document.doc_posted = false;
  document.doc_saved = false;
  document.save_error = false;
  document.posting_done = false;
  document.ed_num.clear();
  document.ed_date = now.date().toString(QStringLiteral("dd.MM.yyyy"));
  document.ed_osn = context.services.messages.mess(1, 45);
  document.ed_itog_z.clear();
  document.ed_itog_r.clear();
  document.currentRow = 0;
  document.scannedCode.clear();
  document.SpinEdit1 = qBound(0, settings.okrug, 2);

  QString code, name;
  QSqlQuery firm = context.db().exec(QStringLiteral("select FOBJECT, FSHORTNAME from TFIRM where FOBJECT = ?"),
                                     {settings.firm.trimmed()});
  if (shell::Db::next(firm)) {
    code = firm.value(0).toString().trimmed();
    name = firm.value(1).toString().trimmed();
  }
  document.setVle(VleFirmCode, QStringLiteral("Firm1"), code);
  document.setVle(VleFirmName, QStringLiteral("Namefirm1"), name);

  QString warehouseName;
  bool number = false;
  const int own = settings.sklad.trimmed().toInt(&number);
  if (number) {
    const QVariant found = context.db().scalar(QStringLiteral("select FDESCR from TSKLAD where FID = ?"), {own});
    if (found.isValid()) warehouseName = found.toString().trimmed();
  }
  document.setVle(VleWarehouseKey, QStringLiteral("sklad1"), settings.sklad.trimmed());
  document.setVle(VleWarehouseName, QStringLiteral("Namesklad1"), warehouseName);
  document.ed_firm = name;
  document.ed_sklad = warehouseName;

  shown.pricesEditable = settings.avt_cena.trimmed() != QStringLiteral("0");
  shown.packagesShown = settings.upak;
  shown.piecesBoxShown = settings.siz;
  return shown;
}

}  // namespace receipt
