/*
 * Builds the state that the wholesale tests start from and gives them short ways to add goods and
 * lines, query the database and provoke failures. The constructor stores the catalogue, firms,
 * warehouse and client, then fills the settings that refer to them, and only then opens the
 * document, whose header is drawn from both. Lines added later go through the same recalculation
 * as the program's own, so their sums and totals are already current.
 */
#include "wholesale_fixture.h"

#include "wholesale/wholesale_opening.h"
#include "wholesale/wholesale_totals.h"

#include <QFile>

namespace wholesaletest {

WholesaleFixture::WholesaleFixture() {
  using testsupport::GoodsRow;
  addGoods(GoodsRow(5, QStringLiteral("Чай чёрный"), 120).withCost(60).withPackSize(10).withWarehouse(kWarehouse), 100);
  addGoods(GoodsRow(6, QStringLiteral("Сахар"), 80).withCost(40).withUnit(QStringLiteral("кг")), 70);
  // An own firm whose code is not its key.
  testsupport::addFirm(db(), 11, QStringLiteral("5"), QStringLiteral("Моя фирма"), 0, 0);
  // The buyer is also a firm found by its code: the settings below name 77, not key 12.
  testsupport::addFirm(db(), 12, QStringLiteral("77"), QStringLiteral("Покупатель"));
  db().exec(QStringLiteral("insert into TSKLAD (FID, FKOD, FDESCR, FMOL) values (?, '1', 'Основной склад', ' ')"),
            {kWarehouse});
  db().exec(QStringLiteral("insert into TCLIOPT (FID, FSHORTNAME, FUD) values (?, 'ООО Опт', 0)"), {kClient});
  db().commit();
  services.logs = shell::Logs(logFolder.path());
  services.session.rights = 7;
  services.session.user_name = QStringLiteral("Иванов-3");
  shell::Settings& s = services.settings;
  s.firm = QStringLiteral("5");
  s.sklad = QString::number(kWarehouse);
  s.pokup = QStringLiteral("77");
  s.okrug = 2;
  s.nowar = true;
  wholesale::openNewDocument(context, document);
  document.clientId = kClient;
  document.clientName = QStringLiteral("ООО Опт");
  // Tests should not begin inside a transaction left open by the opening of the document.
  if (db().inTransaction()) db().commit();
}

// The wholesale price is written by a second statement after the row exists. The update is not
// committed here; the constructor commits its own goods later.
void WholesaleFixture::addGoods(testsupport::GoodsRow goods, double wholesalePrice) {
  testsupport::addGoods(db(), goods);
  db().exec(QStringLiteral("update TNOMENKL set FCENAO = ? where FID = ?"), {wholesalePrice, goods.fid});
}

// Goods missing from the catalogue still give a line, with an empty name and unit and default
// prices.
int WholesaleFixture::addLine(int goods, const QString& quantity) {
  const auto record = catalog::loadGoods(db(), goods);
  const int row = document.appendLine();
  document.setCell(row, wholesale::ColGoods, QString::number(goods));
  document.setCell(row, wholesale::ColName, record ? record->FDESCR.trimmed() : QString());
  document.setCell(row, wholesale::ColUnit, record ? record->FIZM.trimmed() : QString());
  document.setCell(row, wholesale::ColQuantity, quantity);
  document.setAmount(row, wholesale::ColPrice, record ? record->FCENAO : shell::Currency());
  document.setAmount(row, wholesale::ColRetailPrice, record ? record->FCENAR : shell::Currency());
  document.setAmount(row, wholesale::ColCost, record ? record->FCENAZ : shell::Currency());
  document.currentRow = row;
  // Recalculation comes last because it works from the goods key and quantity set above; it may
  // lower the price cell by the buyer's discount.
  wholesale::OnCalcDS(db(), document, row);
  return row;
}

// The table and condition become part of the SQL text, while values are bound to the condition's
// question marks. An empty condition counts the whole table.
int WholesaleFixture::count(const QString& table, const QString& where, const QVariantList& values) {
  return db()
      .scalar(QStringLiteral("select count(*) from ") + table +
                  (where.isEmpty() ? QString() : QStringLiteral(" where ") + where),
              values)
      .toInt();
}

QVariant WholesaleFixture::value(const QString& sql, const QVariantList& values) { return db().scalar(sql, values); }

std::string WholesaleFixture::rows(const QString& sql, const QVariantList& values) {
  return testsupport::queryRows(db(), sql, values);
}

// The event is trigger wording such as "before insert", and the condition may use new and old. The
// exception is committed before the trigger that names it is created. Both names are fixed, so a
// second call on the same database would fail at creating the exception.
void WholesaleFixture::failOn(const QString& table, const QString& event, const QString& when) {
  if (db().inTransaction()) db().commit();
  db().exec(QStringLiteral("create exception OPT_TEST_FAILURE 'the test makes this statement fail'"));
  db().commit();
  db().exec(QStringLiteral("create trigger OPT_TEST_FAIL for %1 active %2 position 10 as begin if (%3) then "
                           "exception OPT_TEST_FAILURE; end")
                .arg(table, event, when));
  db().commit();
}

QString WholesaleFixture::logText() const {
  QFile file(services.logs.operationsLogPath());
  // A log that cannot be opened reads as empty, so a test looking for a text in it fails on its
  // own check.
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll());
}

}  // namespace wholesaletest
