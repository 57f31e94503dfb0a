#include "wholesale/wholesale_opening.h"

#include "shell/db.h"

namespace wholesale {

namespace {

QVariantList firstRow(shell::Db& db, const QString& sql, const QVariant& key, int columns) {
  QSqlQuery query = db.exec(sql, {key});
  QVariantList row;
  const bool found = shell::Db::next(query);
  for (int i = 0; i < columns; ++i) row << (found ? query.value(i) : QVariant());
  return row;
}

QString text(const QVariant& value) { return value.toString().trimmed(); }

}  // namespace

QString managerName(const QString& userName) {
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
  const QString firmSql = QStringLiteral("select FOBJECT, FSHORTNAME, FSKIDKA_POKUP from TFIRM where FOBJECT = ?");
  const QVariantList firm = firstRow(db, firmSql, s.firm, 3);
  document.setVle(VleFirmCode, QStringLiteral("Firm1"), text(firm.at(0)));
  document.setVle(VleFirmName, QStringLiteral("Namefirm1"), text(firm.at(1)));
  header.e_firm1 = text(firm.at(1));
  document.pokup_skidka = Currency::fromVariant(firm.at(2));

  document.setVle(VleWarehouseKey, QStringLiteral("sklad1"), s.sklad);
  bool keyOk = false;
  const int warehouse = s.sklad.trimmed().toInt(&keyOk);
  const QString name =
      keyOk ? text(firstRow(db, QStringLiteral("select FDESCR from TSKLAD where FID = ?"), warehouse, 1).at(0))
            : QString();
  document.setVle(VleWarehouseName, QStringLiteral("Namesklad1"), name);
  header.e_skl1 = name;

  const QVariantList buyer = firstRow(db, firmSql, s.pokup, 2);
  document.setVle(VleBuyerCode, QStringLiteral("pokup"), text(buyer.at(0)));
  document.setVle(VleBuyerName, QStringLiteral("Namepokup"), text(buyer.at(1)));
  document.e_prodav = managerName(context.services.session.user_name);
  return header;
}

}  // namespace wholesale
