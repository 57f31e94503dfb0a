// A posting desk without a screen, for the posting drills: posts a transfer with package accounting through the
// posting window's post command, on a database file, and runs the start-up pass over due package rows.
//
//   posting_drill transfer --home F --database D [--goods 5,6]
//   posting_drill start    --home F --database D
//
// It prints one line per result: "posted <number> <attempts>", "packages <number>", "failed <reason>", and
// "told <text>" for every message.
#include "receipt/posting_document.h"
#include "receipt/posting_packages.h"
#include "receipt/posting_posting.h"
#include "shell/number_locale.h"
#include "shell/shell_services.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDate>
#include <cstdio>

namespace {

// Flushed after each line, so a program reading through a pipe gets every result at once, and
// lines already printed survive if the process is killed.
void out(const QString& line) {
  std::printf("%s\n", line.toUtf8().constData());
  std::fflush(stdout);
}

}  // namespace

// Returns 0 when the command went through, 1 when the posting ended in another status than Posted,
// and 2 on a database error. Any first argument other than "start", or none, runs the transfer.
int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  // Comes after the application object because, on Unix, constructing that object takes the C
  // locale from the environment.
  shell::keepPointInNumbers();
  QCommandLineParser parser;
  parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("transfer or start"));
  for (const char* name : {"home", "database", "goods"})
    parser.addOption(QCommandLineOption(QString::fromLatin1(name), QString(), QStringLiteral("value")));
  // On an unknown option or a missing value this prints the error and ends the process, so the
  // code below does not run.
  parser.process(application);
  QString home = parser.value(QStringLiteral("home"));
  if (!home.endsWith(u'/')) home += u'/';
  shell::ConnectionParams params;
  params.databaseName = parser.value(QStringLiteral("database"));
  params.password = QStringLiteral("quartzfog");
  // Declared outside the try block, so the connection outlives the services and the context that
  // refer to it.
  shell::Db db;
  try {
    db.open(params);
    shell::ShellServices services(db);
    services.logs = shell::Logs(home);
    services.session.user_name = QStringLiteral("Кладовщик");
    services.session.rights = 7;
    services.settings.commit_it = true;
    services.settings.upak = true;
    services.settings.avt_cena = QStringLiteral("1");
    // Nothing waits for a person: messages go to the output as "told" lines, and a question is
    // answered yes whenever it has text.
    receipt::ReceiptContext context{services, [](const QString& text) { out(QStringLiteral("told ") + text); },
                                    [](const receipt::ReceiptQuestion& q) { return !q.text.isEmpty(); }};

    // The numbers are printed after the whole pass has returned. With no due rows there is no
    // output and the result is still 0.
    if (parser.positionalArguments().value(0) == u"start") {
      for (const QString& number : receipt::writeDuePackageRows(context)) out(QStringLiteral("packages ") + number);
      return 0;
    }
    // Our firm "1" moves goods from the main warehouse (0) to the shop (2).
    receipt::PostingDocument transfer;
    transfer.setVle(receipt::VleFirmCode, QStringLiteral("Firm1"), QStringLiteral("1"));
    transfer.setVle(receipt::VleFirmName, QStringLiteral("Namefirm1"), QStringLiteral("Моя фирма"));
    transfer.setVle(receipt::VleWarehouseKey, QStringLiteral("sklad1"), QStringLiteral("2"));
    transfer.setVle(receipt::VleWarehouseName, QStringLiteral("Namesklad1"), QStringLiteral("Магазин"));
    transfer.ed_firm = QStringLiteral("Моя фирма");
    transfer.ed_sklad = QStringLiteral("Магазин");
    transfer.ComboBox1 = 1;
    transfer.outflowWarehouse = 0;
    transfer.ed_sklad1 = QStringLiteral("Основной склад");
    // The document holds its date as text in day, month, year order, and the transfer is dated
    // today.
    transfer.ed_date = QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
    // The list is split at commas without trimming, so the keys must be given without spaces, as
    // in 5,6.
    const QStringList goods = parser.isSet(QStringLiteral("goods"))
                                  ? parser.value(QStringLiteral("goods")).split(u',')
                                  : QStringList{QStringLiteral("5"), QStringLiteral("6")};
    for (const QString& key : goods) {
      const int row = transfer.appendLine();
      transfer.setCell(row, receipt::ColGoods, key);
      transfer.setCell(row, receipt::ColName, QStringLiteral("Товар ") + key);
      transfer.setCell(row, receipt::ColPackages, QStringLiteral("1"));
      transfer.setCell(row, receipt::ColQuantity, QStringLiteral("2"));
      transfer.setCell(row, receipt::ColPurchasePrice, QStringLiteral("61"));
      transfer.setCell(row, receipt::ColRetailPrice, QStringLiteral("101"));
      // The sums are filled in to agree with the quantity of 2: 2 x 61 = 122 for purchase and 2 x
      // 101 = 202 for retail.
      transfer.setCell(row, receipt::ColPurchaseSum, QStringLiteral("122"));
      transfer.setCell(row, receipt::ColRetailSum, QStringLiteral("202"));
    }
    const receipt::PostCommandResult result = receipt::SpeedButton3Click(context, transfer);
    // A refusal arrives here as a status with a reason, while a database error that is thrown goes
    // to the catch below.
    if (result.posting.status != receipt::PostingStatus::Posted) {
      out(QStringLiteral("failed ") + result.posting.reason);
      return 1;
    }
    out(QStringLiteral("posted %1 %2").arg(result.posting.number).arg(result.posting.attempts));
    // Printed only when this same command also wrote the package rows, and after the "posted"
    // line.
    if (result.packagesWritten) out(QStringLiteral("packages ") + result.posting.number);
    return 0;
  } catch (const shell::DbError& error) {
    out(QStringLiteral("failed ") + error.text());
    return 2;
  }
}
