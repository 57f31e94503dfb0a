// A repricing desk without a screen, for the kill drills: posts new prices of goods 5 and 6 in warehouse 1 and prints
// "posted <rows> <attempts>" or "failed <status>".
//
//   repricing_drill --database D
#include "pricing/repricing_posting.h"
#include "sale/sale_context.h"
#include "shell/number_locale.h"
#include "shell/shell_services.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>

namespace {

// Flushed after each line: stdout into a pipe is buffered in blocks, and a killed process would
// lose what it had already reported.
void out(const QString& line) {
  std::printf("%s\n", line.toUtf8().constData());
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  shell::keepPointInNumbers();
  QCommandLineParser parser;
  parser.addOption({QStringLiteral("database"), QStringLiteral("file"), QStringLiteral("D")});
  parser.process(application);

  // Declared before the try block, so the connection outlives the services and the context that
  // refer to it.
  shell::Db db;
  shell::ConnectionParams params;
  params.databaseName = parser.value(QStringLiteral("database"));
  try {
    db.open(params);
    shell::ShellServices services{db};
    // Messages are printed with "told" in front, so such lines can come before the result; every
    // question is answered with no.
    sale::SaleContext context{services, [](const QString& text) { out(QStringLiteral("told ") + text); },
                              [](const QString&) { return false; }};
    stock::RepricingDocument document;
    document.appendLine(QStringLiteral("5"), QStringLiteral("Чай"), QStringLiteral("135"), QStringLiteral("90"));
    document.appendLine(QStringLiteral("6"), QStringLiteral("Сахар"), QStringLiteral("55"), QStringLiteral("33"));
    const stock::RepricingHeader header{QDate::currentDate(), 1, QStringLiteral("5"), QStringLiteral("Приказ")};
    const stock::RepricingResult result = stock::postRepricing(context, document, header);
    // A refused posting still ends with exit code 0, so a caller has to read the printed line;
    // only a DbError gives an "error" line and code 1.
    if (result.status == stock::RepricingStatus::Posted)
      out(QStringLiteral("posted %1 %2").arg(result.rows).arg(result.attempts));
    else
      out(QStringLiteral("failed %1").arg(static_cast<int>(result.status)));
  } catch (const shell::DbError& error) {
    out(QStringLiteral("error ") + error.text());
    return 1;
  }
  return 0;
}
