// A desk without a screen, for the drills: posts sales through the sale window's posting, on a database file or a
// server, with the emulated register of its own folder; and runs the start-up check of a posting cut short.
//
//   desk_drill post    --home F --database D [--host H --password P] [--sales N] [--goods 5,6] [--register R]
//   desk_drill recover --home F --database D ...
//   desk_drill repost  --home F --database D ... --number NUMBER
//
// R is "newer" (the second family's newer driver, the default), "first" or "none". It prints one line per result:
// "posted <number> <receipt> <attempts>", "failed <status> <reasons>", "recovered <outcome> <number>", and
// "told <text>" for every message.
#include "desk_setup.h"
#include "fiscal/devices.h"
#include "fiscal/fiscal_context.h"
#include "sale/interrupted_posting.h"
#include "sale/sale_document.h"
#include "sale/sale_posting.h"
#include "sale/sale_totals.h"
#include "sale/shown_sale.h"
#include "shell/shell_services.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>

namespace {

void out(const QString& line) {
  std::printf("%s\n", line.toUtf8().constData());
  std::fflush(stdout);
}

struct Desk {
  shell::Db& db;
  shell::ShellServices services{db};
  fiscal::Devices devices;
  fiscal::DeviceState state;
  fiscal::FiscalContext fiscal{
      services, devices, state, [](const QString& text) { out(QStringLiteral("told ") + text); }, {}};
  sale::SaleContext context{services, [](const QString& text) { out(QStringLiteral("told ") + text); },
                            [](const QString&) { return false; }};

  Desk(shell::Db& database, const QString& home, const QString& kind)
      : db(database),
        devices(fiscal::DeviceEnvironment{
            home + QStringLiteral("devices/"), {}, home + QStringLiteral("devices/script.txt")}) {
    services.logs = shell::Logs(home);
    services.session.user_name = QStringLiteral("Кассир");
    services.session.rights = 7;
    shell::Settings& s = services.settings;
    s.nowar = true;
    s.avtokass = true;
    s.commit_it = true;
    s.l_strfr = 36;
    services.settingsWindow.E_pass_kas = QStringLiteral("1");
    if (kind != u"none") saletest::useEmulatedRegister(services, devices, state, kind != u"first");
  }

  void report(const sale::PostingResult& result) {
    if (result.status == sale::PostingStatus::Posted)
      out(QStringLiteral("posted %1 %2 %3")
              .arg(result.last_posted_number.trimmed(),
                   result.fiscalNumber.isEmpty() ? QStringLiteral("-") : result.fiscalNumber)
              .arg(result.attempts));
    else
      out(QStringLiteral("failed %1").arg(static_cast<int>(result.status)));
  }

  // One line of `goods`, quantity 1 at 50, posted; a refused posting is
  // posted again from its saved document, as the seller presses the button again.
  bool sell(const QString& goods) {
    sale::SaleDocument document;
    saletest::setRetailHeader(document, services.settings.osnprod);
    const int row = document.appendLine();
    document.setCell(row, sale::ColGoods, goods);
    document.setCell(row, sale::ColName, QStringLiteral("Товар ") + goods);
    document.setCell(row, sale::ColUnit, QStringLiteral("шт."));
    document.setCell(row, sale::ColQuantity, QStringLiteral("1"));
    document.setCell(row, sale::ColPrice, QStringLiteral("50"));
    document.setCell(row, sale::ColCost, QStringLiteral("30"));
    document.currentRow = row;
    sale::recalculateLine(context, document, row, 4);
    const sale::PostingResult result = sale::ProvedRaschod(context, fiscal, document);
    report(result);
    if (result.status == sale::PostingStatus::Posted) return true;
    // Refused: the sale waits saved in the journal, and the seller posts it from there.
    for (int press = 1; press <= 5 && result.status == sale::PostingStatus::Failed; ++press)
      if (repost(document.documentNumber())) return true;
    return false;
  }

  bool repost(const QString& number) {
    const std::optional<sale::StoredSaleHeader> stored = sale::readStoredSaleHeader(db, number);
    if (!stored) {
      out(QStringLiteral("failed no sale ") + number);
      return false;
    }
    sale::SaleDocument document;
    sale::loadSaleForEditing(db, *stored, document);
    const sale::PostingResult result = sale::ProvedRaschod(context, fiscal, document);
    report(result);
    return result.status == sale::PostingStatus::Posted;
  }
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  QCommandLineParser parser;
  parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("post, recover or repost"));
  for (const char* name : {"home", "database", "host", "password", "sales", "goods", "register", "number"})
    parser.addOption(QCommandLineOption(QString::fromLatin1(name), QString(), QStringLiteral("value")));
  parser.process(application);
  const QString command = parser.positionalArguments().value(0);
  QString home = parser.value(QStringLiteral("home"));
  if (!home.endsWith(u'/')) home += u'/';

  shell::ConnectionParams params;
  params.databaseName = parser.value(QStringLiteral("database"));
  params.hostName = parser.value(QStringLiteral("host"));
  params.password =
      parser.isSet(QStringLiteral("password")) ? parser.value(QStringLiteral("password")) : QStringLiteral("quartzfog");
  shell::Db db;
  try {
    db.open(params);
    Desk desk(
        db, home,
        parser.isSet(QStringLiteral("register")) ? parser.value(QStringLiteral("register")) : QStringLiteral("newer"));
    if (command == u"recover") {
      const sale::InterruptedPosting found = sale::recoverInterruptedPosting(desk.context, desk.fiscal);
      out(QStringLiteral("recovered %1 %2").arg(static_cast<int>(found.outcome)).arg(found.number));
      return 0;
    }
    if (command == u"repost") return desk.repost(parser.value(QStringLiteral("number"))) ? 0 : 1;
    if (command != u"post") {
      out(QStringLiteral("failed unknown command ") + command);
      return 2;
    }
    const QStringList goods = parser.isSet(QStringLiteral("goods")) ? parser.value(QStringLiteral("goods")).split(u',')
                                                                    : QStringList{QStringLiteral("5")};
    const int sales = parser.isSet(QStringLiteral("sales")) ? parser.value(QStringLiteral("sales")).toInt() : 1;
    bool all = true;
    for (int i = 0; i < sales; ++i) all = desk.sell(goods.at(i % goods.size())) && all;
    return all ? 0 : 1;
  } catch (const shell::DbError& error) {
    out(QStringLiteral("failed ") + error.text());
    return 3;
  }
}
