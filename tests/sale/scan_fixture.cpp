/*
 * Seeds a sale database with goods, barcodes, labels, discount cards and stock, then replaces the
 * operator with scripted hooks. The constructor commits the rows before it fills the shared
 * settings and points the logs at a temporary folder. During a scan the hooks take answers from
 * the fixture's queues and record what they were asked, so a test fills the queues first and reads
 * the records afterwards.
 */
#include "scan_fixture.h"

#include <QFile>

namespace saletest {

using testsupport::GoodsRow;

ScanFixture::ScanFixture() {
  shell::Db& d = db();
  testsupport::addGoods(d, GoodsRow(10, QStringLiteral("Сыр"), 500).withCost(300).withUnit(QStringLiteral("кг")));
  testsupport::addGoods(d, GoodsRow(11, QStringLiteral("Пиво"), 120)
                               .withWarehouse(1)
                               .withExtra(QStringLiteral("marka;"))
                               .withBarcode(QStringLiteral("2100000020003")));
  testsupport::addGoods(d,
                        GoodsRow(12, QStringLiteral("Снятый товар"), 10).withBarcode(QStringLiteral("2900000005556")));
  // Goods 12 keeps its row and barcode but carries FUD = 1, and it gets no stock row below.
  d.exec(QStringLiteral("update TNOMENKL set FUD = 1 where FID = 12"));
  testsupport::addGoods(d, GoodsRow(20, QStringLiteral("Молоко"), 80).withBarcode(QStringLiteral("2000000000107")));
  addExtraBarcode(1, QStringLiteral("5"), QStringLiteral("2012345000018"));
  addExtraBarcode(2, QStringLiteral("11"), QStringLiteral("4601234567893"));
  // 1500 grams of goods 10, whose unit is the kilogram, so 1.5 of that unit.
  addLabel(1, QStringLiteral("9900010150004"), 10, 1500);
  addLabel(2, QStringLiteral("9800010002008"), 0, 700);  // a container label: no goods
  addCard(1, QStringLiteral("9990000000012"), 10);
  addCard(2, QStringLiteral("9912345678909"), 5);
  addCard(3, QStringLiteral("9999900000009"), 3);
  // Stock in the sale's warehouse, so that only the stock tests meet the stock question.
  for (const int goods : {5, 10, 11, 20}) testsupport::addLedgerRow(d, goods, 0, 1, 100);
  d.commit();

  services.logs = shell::Logs(logFolder.path());
  shell::Settings& s = services.settings;
  s.s_warn = true;
  s.fsound1 = QStringLiteral("warn.wav");
  s.s_err = true;
  s.fsound = QStringLiteral("error.wav");
  s.sklad2 = QStringLiteral("1");
  s.atime1 = 22;
  s.atime2 = 22;
}

// The member initializer of adder calls this before the constructor's body runs. The lambdas hold
// only the fixture's pointer and read its members when called, so answers set later still count.
sale::DeskHooks ScanFixture::hooks() {
  sale::DeskHooks h;
  h.ask = [this](const QString& caption, const QString& text) {
    // Recorded before the queue is checked, so a question nobody scripted still shows up, answered
    // No.
    questions << caption + u'|' + text;
    if (answers.empty()) return false;
    const bool yes = answers.front();
    answers.pop_front();
    return yes;
  };
  h.sound = [this](const QString& file) { sounds << file; };
  h.input = [this](const QString&, const QString&) {
    if (markings.empty()) return QString();
    const QString mark = markings.front();
    markings.pop_front();
    return mark;
  };
  h.choose = [this](const std::vector<sale::StockCandidate>& rows) {
    offered.push_back(rows);
    // Unlike the queues, pick is not used up: every call gets the same answer until a test changes
    // it.
    return pick;
  };
  h.quantityDialog = [this](const sale::QuantityRequest& request) { dialogs.push_back(request); };
  // Reads hour on each call; the default 12 gives 12:30 on a fixed date.
  h.now = [this] { return QDateTime(QDate(2024, 3, 5), QTime(hour, 30)); };
  return h;
}

QString ScanFixture::operationsLog() const {
  QFile log(services.logs.operationsLogPath());
  // A log that cannot be opened reads the same as an empty one.
  if (!log.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(log.readAll());
}

void ScanFixture::addLabel(int fid, const QString& code, int goods, double grams) {
  // The bound values follow the column list, so the code comes last here though it is the second
  // parameter.
  db().exec(QStringLiteral("insert into TFASOVKA (FID, FTOVAR, FKOLVO, FSHKOD) values (?, ?, ?, ?)"),
            {fid, goods, grams, code});
}

void ScanFixture::addCard(int fid, const QString& code, double percent) {
  db().exec(QStringLiteral("insert into TVIP (FID, FSHKOD, FSKIDKA, FSKIDKAM, FUD) values (?, ?, ?, 0, 0)"),
            {fid, code, percent});
}

void ScanFixture::addExtraBarcode(int fid, const QString& goods, const QString& code) {
  db().exec(QStringLiteral("insert into TSHKOD (FID, FKOD, FSHKOD) values (?, ?, ?)"), {fid, goods, code});
}

}  // namespace saletest
