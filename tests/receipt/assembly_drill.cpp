// An assembly desk without a screen, for the assembly drills: lays out a product of goods 5 and 8 in warehouse 2
// and posts it through the window's post command, answering the name, group and quantity boxes.
//
//   assembly_drill post --home F --database D
//
// It prints one line per result: "posted <number> <product>", "failed <status> <reason>", "told <text>" for every
// message and "asked <caption>" for every box.
#include "receipt/assembly_document.h"
#include "receipt/assembly_lines.h"
#include "receipt/assembly_posting.h"
#include "shell/number_locale.h"
#include "shell/shell_services.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDate>
#include <cstdio>

namespace {

// Prints one result line as UTF-8, whatever the local code page, since the product name and the
// messages are Cyrillic.
void out(const QString& line) {
  std::printf("%s\n", line.toUtf8().constData());
  // A pipe is block buffered, so without the flush a desk stopped in the middle of its posting
  // would lose the lines it had already printed.
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  shell::keepPointInNumbers();
  QCommandLineParser parser;
  parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("post"));
  // The value name makes each option take an argument. Without it QCommandLineParser would treat
  // --home and --database as bare switches and value() would return nothing.
  for (const char* name : {"home", "database"})
    parser.addOption(QCommandLineOption(QString::fromLatin1(name), QString(), QStringLiteral("value")));
  parser.process(application);
  QString home = parser.value(QStringLiteral("home"));
  // The slash is added when it is missing, so a folder passed with or without it gives the same
  // string to Logs below.
  if (!home.endsWith(u'/')) home += u'/';
  shell::ConnectionParams params;
  params.databaseName = parser.value(QStringLiteral("database"));
  params.password = QStringLiteral("quartzfog");
  shell::Db db;
  try {
    db.open(params);
    shell::ShellServices services(db);
    services.logs = shell::Logs(home);
    services.session.user_name = QStringLiteral("Сборщик");
    services.session.rights = 7;
    services.settings.commit_it = true;
    services.settings.nowar = true;
    // Messages go to standard output and every question is answered yes, so the posting cannot
    // stop to wait for an operator.
    receipt::ReceiptContext context{services, [](const QString& text) { out(QStringLiteral("told ") + text); },
                                    [](const receipt::ReceiptQuestion&) { return true; }};

    using namespace receipt::assembly;
    receipt::AssemblyDocument assembly;
    assembly.setVle(VleFirmCode, QStringLiteral("Firm1"), QStringLiteral("1"));
    assembly.setVle(VleFirmName, QStringLiteral("Namefirm1"), QStringLiteral("Моя фирма"));
    assembly.setVle(VleWarehouseKey, QStringLiteral("sklad1"), QStringLiteral("2"));
    assembly.setVle(VleWarehouseName, QStringLiteral("Namesklad1"), QStringLiteral("Магазин"));
    assembly.ed_firm = QStringLiteral("Моя фирма");
    assembly.ed_sklad = QStringLiteral("Магазин");
    assembly.ed_osn = QStringLiteral("Заказ");
    assembly.ed_date = QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
    assembly.SpinEdit1 = 2;
    // Two lines: 2 pieces of goods 5 and half a piece of goods 8. The drill test counts on these
    // amounts, for example a balance of 5 - 2 = 3 for goods 5.
    for (const auto& [goods, quantity] : {std::pair{5, "2"}, std::pair{8, "0.5"}}) {
      const int row = assembly.appendLine();
      if (!receipt::FillLine(context, assembly, row, QString::number(goods))) {
        out(QStringLiteral("failed fill %1").arg(goods));
        return 1;
      }
      // The call returns the reason when it refuses the quantity and an empty optional when it
      // accepts it, so a value here means failure.
      if (const auto refused = receipt::setLineQuantity(assembly, row, QString::fromLatin1(quantity), false)) {
        out(QStringLiteral("failed quantity ") + *refused);
        return 1;
      }
    }
    receipt::Itogo(context, assembly);

    // The answers are taken from the front in the order the boxes come: the name, then group 3,
    // then a quantity of 2 pieces.
    QStringList answers{QStringLiteral("Набор"), QStringLiteral("3"), QStringLiteral("2")};
    receipt::AssemblyDialogs dialogs;
    dialogs.input = [&answers](const QString& caption, const QString&, const QString&) -> std::optional<QString> {
      out(QStringLiteral("asked ") + caption);
      // Once the answers run out the box counts as cancelled. A refused answer is asked again, so
      // repeating the last one here could loop for ever.
      if (answers.isEmpty()) return std::nullopt;
      return answers.takeFirst();
    };
    const receipt::PostingResult result =
        receipt::SpeedButton3Click(context, assembly, dialogs, receipt::AssemblyCard{QStringLiteral("компл"), 0});
    // The exit code tells the results apart: 0 for posted, 1 for a refused line or posting, 2 for
    // a database error caught below.
    if (result.status != receipt::PostingStatus::Posted) {
      out(QStringLiteral("failed %1 %2").arg(static_cast<int>(result.status)).arg(result.reason));
      return 1;
    }
    out(QStringLiteral("posted %1 %2").arg(result.number).arg(assembly.product));
    return 0;
  } catch (const shell::DbError& error) {
    out(QStringLiteral("failed ") + error.text());
    return 2;
  }
}
