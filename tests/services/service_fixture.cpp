/*
 * Builds the starting database and settings that the service tests share, then lets them make a
 * posting input and read back what a posting wrote. The constructor inserts firms, clients,
 * services, a master and an opening cash receipt, and commits them. A test takes its input from
 * input(), hands it to the posting, and checks the result with rows(), count() and clientColumn(),
 * which run on the fixture's own connection and so need it open. The operations log is read from
 * the file on disk.
 */
#include "service_fixture.h"

#include "support/cash_rows.h"
#include "support/goods_rows.h"
#include "support/test_database.h"
#include "support/test_values.h"

#include <QFile>

namespace servicestest {

ServiceFixture::ServiceFixture() {
  services.logs = shell::Logs(folder.path());
  services.session.user_name = QStringLiteral("Кассир");
  services.session.cashierFullName = QStringLiteral("Кассирова Ольга");
  services.settings.nowar = true;
  services.settings.mydelimitter = u'.';
  services.settings.firm_u = QStringLiteral("7");
  testsupport::addFirm(db(), 7, QStringLiteral("F7"), QStringLiteral("Салон 'Локон'"), 0, 0);
  testsupport::addFirm(db(), 8, QStringLiteral("F8"), QStringLiteral("Другая фирма"), 0, 0);
  // The deleted mark is the literal 0 here, so the sixth bound value lands in fskidkam: client 1
  // starts with 10 there and 500 in fschet.
  const QString client = QStringLiteral(
      "insert into tvip (fid, fobject, fshortname, fshkod, fskidka, fud, fskidkam, doc1, doc8, fschet) "
      "values (?, ?, ?, ?, ?, 0, ?, ?, ?, ?)");
  db().exec(client, {1, QStringLiteral("C1"), QStringLiteral("Иванова Анна"), QStringLiteral("2000000000017"), 15.0,
                     10.0, QStringLiteral("паспорт"), QStringLiteral("1"), 500.0});
  db().exec(client, {2, QStringLiteral("C2"), QStringLiteral("Петров Олег"), QStringLiteral("9990001"), 5.0, 0.0,
                     QString(), QString(), 300.0});
  db().exec(client, {3, QStringLiteral("C3"), QStringLiteral("Клиент наличные"), QStringLiteral("3000000000003"), 0.0,
                     0.0, QString(), QString(), 0.0});
  db().exec(client, {4, QStringLiteral("C4"), QStringLiteral("Клиент безнал"), QStringLiteral("4000000000004"), 0.0,
                     0.0, QString(), QString(), 0.0});
  const QString service = QStringLiteral(
      "insert into tusluga (fid, fdescr, fshkod, fdopf, fcena, fgroup, fud, fmaxskidka, ffirm) "
      "values (?, ?, ?, ?, ?, 1, 0, ?, ?)");
  db().exec(service,
            {101, QStringLiteral("Стрижка"), QStringLiteral("U101"), QStringLiteral("tarif-1;"), 100.0, 10.0, 7});
  db().exec(service, {102, QStringLiteral("Окраска"), QStringLiteral("U102"), QStringLiteral("долго,tarif-1;tarif-3;"),
                      250.5, 5.0, 7});
  db().exec(service, {103, QStringLiteral("Маникюр"), QStringLiteral("U103"), QString(), 80.0, 0.0, 7});
  db().exec(service, {201, QStringLiteral("Чужая"), QString(), QString(), 10.0, 0.0, 8});
  db().exec(QStringLiteral("insert into tmasters (fid, ffio, ffirm, fud) values (1, 'Сидорова', 7, 0)"));
  // Puts one row in tkassa and one in tkassap with a balance of 1000; the tests count from these
  // two rows.
  testsupport::addCash(db(), fiscal::CashDirection::Receipt, money("1000"), QDate::currentDate());
  db().commit();
}

services::ServicePostingInput ServiceFixture::input(std::initializer_list<int> serviceKeys, int client,
                                                    services::Payment payment, const QString& amount) {
  services::ServiceSale sale;
  // The key must exist, because the result is dereferenced at once. Firm 7 is passed for each
  // line, whatever firm the service belongs to.
  for (int key : serviceKeys) sale.add(db(), *services::readService(db(), key), 7, client);
  services::ServicePostingInput in;
  in.lines = sale.lines();
  // Only a null string means the sum of the lines; an empty but non-null amount is kept as given.
  in.amountText = amount.isNull() ? sale.sum().toString() : amount;
  in.client = client;
  in.firm = 7;
  in.master = 1;
  in.payment = payment;
  // Ends the transaction the reads above ran in before the input reaches a posting.
  db().commit();
  return in;
}

std::string ServiceFixture::rows(const QString& sql, const QVariantList& values) {
  return testsupport::queryRows(db(), sql, values);
}

// A table name cannot be a bound parameter, so it is joined into the text; pass only constants.
int ServiceFixture::count(const QString& table) {
  return db().scalar(QStringLiteral("select count(*) from ") + table).toInt();
}

Currency ServiceFixture::clientColumn(const char* column, int client) {
  return Currency::fromVariant(
      db().scalar(QStringLiteral("select %1 from tvip where fid = ?").arg(QString::fromLatin1(column)), {client}));
}

QString ServiceFixture::operationsLog() {
  QFile file(services.logs.operationsLogPath());
  // A log that cannot be opened reads as a null string, so a test's contains() check fails on it.
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

}  // namespace servicestest
