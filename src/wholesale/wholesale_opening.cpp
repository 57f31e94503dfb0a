/*
 * Resets the document to an empty, unposted shipment, then fills in the parties from the settings.
 * Clearing comes first, so a database error while reading the parties leaves an emptied document,
 * not the previous one.
 */
#include "wholesale/wholesale_opening.h"

#include "shell/db.h"

namespace wholesale {

QString managerName(const QString& userName) {
  // "Anna-2" gives "Anna"; a leading dash also gives an empty name.
  const qsizetype dash = userName.indexOf(u'-');
  return dash < 0 ? QString() : userName.left(dash);
}

OpeningHeader openNewDocument(const sale::SaleContext& context, WholesaleDocument& document) {
  const shell::Settings& s = context.settings();
  shell::Db& db = context.db();
  document.clearLines();
  document.opt_posted = false;
  document.opt_saved = false;
  document.opt_total = Currency();
  document.last_scan_code.clear();
  document.card.reset();
  document.post_errors.clear();
  document.e_numdoc.clear();
  document.e_date.clear();
  document.e_time.clear();
  document.e_osn = QStringLiteral("____");
  document.CBx_v_p = 0;
  document.SpinEdit1 = s.okrug;
  document.pokup_skidka = Currency();

  OpeningHeader header;
  const sale::OpeningParties parties = sale::setOpeningParties(db, s, document);
  // Replaces the zero set above once the own firm's discount is known.
  document.pokup_skidka = parties.firmDiscount;
  header.e_firm1 = parties.firmName;
  header.e_skl1 = parties.warehouseName;
  document.e_prodav = managerName(context.services.session.user_name);
  return header;
}

}  // namespace wholesale
