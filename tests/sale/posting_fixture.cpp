/*
 * Sets up a desk on which a sale can be posted and reads back what the posting left behind. The
 * constructor seeds stock and cash and commits them; a test then adds a line, picks an emulated
 * register if it needs one, posts, and looks at the tables, the operations log or the receipt
 * counter. These steps share one connection, one set of services and one device state. A separate
 * function plants triggers that make the database itself reject the commit of a posting.
 */
#include "posting_fixture.h"

#include "desk_setup.h"

#include "fiscal/cash_book.h"
#include "fiscal/register_emulation.h"
#include "support/test_values.h"

#include <QFile>
#include <QSqlRecord>

namespace saletest {

using shell::Currency;

PostingFixture::PostingFixture() {
  services.logs = shell::Logs(folder.path());
  services.session.user_name = QStringLiteral("Кассир");
  shell::Settings& s = services.settings;
  s.nowar = true;
  s.avtokass = true;
  s.commit_it = true;
  s.l_strfr = 36;
  services.settingsWindow.E_pass_kas = QStringLiteral("1");
  testsupport::addLedgerRow(db(), 5, 0, 1, 100);
  testsupport::addLedgerRow(db(), 6, 0, 1, 100);
  // The book's last balance before the sale.
  fiscal::CashDocument opening;
  opening.amount = money("1000");
  opening.date = QDate::currentDate();
  opening.time = QTime::currentTime();
  opening.directionWord = QStringLiteral("Приход");
  fiscal::writeCashDocument(db(), opening);
  // Committed here so that a rollback during the posting cannot take the seed rows away, and so
  // that secondDesk() can see them.
  db().commit();
}

void PostingFixture::oneLine(const QString& quantity) {
  addLine(QStringLiteral("5"), QStringLiteral("Чай чёрный"), quantity, QStringLiteral("50"), QStringLiteral("30"));
  recalculateAll();
}

void PostingFixture::useRegister(bool newer) { useEmulatedRegister(services, devices, state, newer); }

int PostingFixture::receiptsPrinted(bool newer) {
  // Reads the counter through a new emulation object over the same devices, so `newer` must match
  // the value given to useRegister().
  return fiscal::RegisterEmulation(devices, newer ? QStringLiteral("register2") : QStringLiteral("register1"))
      .state()
      .receiptNumber;
}

QStringList PostingFixture::row(const QString& sql, const QVariantList& values) {
  QSqlQuery query = db().exec(sql, values);
  QStringList out;
  if (!shell::Db::next(query)) return out;
  for (int i = 0; i < query.record().count(); ++i) {
    const QVariant v = query.value(i);
    // Doubles go through Currency so that binary rounding noise cannot spoil a text comparison;
    // trimming removes the blank padding of CHAR columns.
    out << (v.typeId() == QMetaType::Double ? Currency::fromVariant(v).toString() : v.toString().trimmed());
  }
  return out;
}

int PostingFixture::journal(const QString& column, const QString& number) {
  return value(QStringLiteral("select ") + column + QStringLiteral(" from TJRASCHOD where FNUMDOC = ?"), {number})
      .toInt();
}

QString PostingFixture::operationsLog() {
  QFile file(services.logs.operationsLogPath());
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

std::unique_ptr<shell::Db> PostingFixture::secondDesk() {
  auto second = std::make_unique<shell::Db>();
  second->open(database.params());
  return second;
}

void refuseCommitsOfPostings(shell::Db& db) {
  db.exec(QStringLiteral("create exception DRILL_COMMIT_REFUSED 'the commit is refused'"));
  db.commit();
  // The mark is kept in the transaction's own context, so it vanishes with that transaction and
  // the commits of this function are not refused.
  db.exec(QStringLiteral(
      "create trigger DRILL_POSTED_MARK for TJRASCHOD active after update position 10 as declare x integer; begin "
      "if (new.FREG1 = 1) then x = rdb$set_context('USER_TRANSACTION', 'POSTED', '1'); end"));
  db.commit();
  db.exec(QStringLiteral(
      "create trigger DRILL_COMMIT_REFUSED active on transaction commit position 0 as begin "
      "if (rdb$get_context('USER_TRANSACTION', 'POSTED') = '1') then exception DRILL_COMMIT_REFUSED; end"));
  db.commit();
}

}  // namespace saletest
