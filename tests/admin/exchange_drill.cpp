// A desk without a screen for the exchange drills, stopped dead at each named step:
//   exchange_drill catalogue --database D --file F     the catalogue file imported and committed
//   exchange_drill purchase --database D --file F      the purchase file imported into a new receipt
//   exchange_drill received --database D --file F [--archive A] [--now T]
//                                                      the exchange folder of F taken up by the dispatcher at T
//                                                      (ISO): a received database or backup put in place of D
// Prints "told <text>" for each message, then "done" or "failed <text>".
#include "admin/exchange_folder.h"
#include "catalog/catalog_import.h"
#include "receipt/purchase_csv.h"
#include "shell/number_locale.h"
#include "shell/posting_unit.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

namespace {

int say(const char* word, const QString& text, int code) {
  std::printf("%s %s\n", word, text.toUtf8().constData());
  std::fflush(stdout);
  return code;
}

QByteArray contents(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  shell::keepPointInNumbers();
  QCommandLineParser parser;
  for (const char* name : {"database", "file", "archive", "now"})
    parser.addOption(QCommandLineOption(QString::fromLatin1(name), QString(), QStringLiteral("value")));
  parser.addPositionalArgument(QStringLiteral("command"), QString());
  parser.process(application);
  const QString command = parser.positionalArguments().value(0);
  const QString file = parser.value(QStringLiteral("file"));
  shell::ConnectionParams params;
  params.databaseName = parser.value(QStringLiteral("database"));
  shell::Db db;
  try {
    db.open(params);
    if (command == u"catalogue") {
      const catalog::CatalogFileRead read = catalog::readCatalogCsv(contents(file), catalog::CsvEncoding::Utf8, file);
      if (!read.error.isEmpty()) return say("failed", read.error, 1);
      shell::PostingUnit unit(db);
      const catalog::CatalogImport import = catalog::importCatalogRows(db, read.rows, 0);
      if (!import.ok) return say("failed", import.message, 1);
      catalog::commitCatalogImport(db, unit, import);
    } else if (command == u"purchase") {
      receipt::PurchaseCsvRead read = receipt::readPurchaseCsv(contents(file), file, QStringLiteral("read"));
      if (!read.error.isEmpty()) return say("failed", read.error, 1);
      receipt::PurchaseImportOptions options;
      options.match = receipt::GoodsMatch::Name;
      options.group = 7;
      receipt::ReceiptDocument document;
      const receipt::PurchaseImport import = receipt::importPurchase(db, read.rows, options, document);
      if (!import.ok) return say("failed", import.message, 1);
    } else if (command == u"received") {
      admin::ExchangeFolderContext context{db};
      context.folder = QFileInfo(file).absolutePath();
      context.backup.archFolder = parser.value(QStringLiteral("archive"));
      if (parser.isSet(QStringLiteral("now")))
        context.now = QDateTime::fromString(parser.value(QStringLiteral("now")), Qt::ISODate);
      admin::ExchangeFolderHooks hooks;
      QStringList told;
      hooks.tell = [&](const QString& text) {
        told << text;
        say("told", text, 0);
      };
      const admin::ExchangeFileKind kind = admin::YaChangeDB(context, hooks);
      if (kind != admin::ExchangeFileKind::Database && kind != admin::ExchangeFileKind::Backup)
        return say("failed", QStringLiteral("no received database"), 1);
      if (!told.isEmpty()) return say("failed", told.join(u'\n'), 1);
    } else {
      return say("failed", QStringLiteral("no such command: ") + command, 2);
    }
  } catch (const std::exception& error) {
    return say("failed", QString::fromUtf8(error.what()), 2);
  }
  return say("done", QString(), 0);
}
