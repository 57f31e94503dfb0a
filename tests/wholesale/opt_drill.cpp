// A wholesale desk without a screen, for the drills: posts shipments of goods 5 and 6 to client 3 through the
// wholesale posting, on a database file or a server, and prints "posted <key> <attempts>" or "failed <status>" for
// each.
//
//   opt_drill --home F --database D [--host H --password P] [--documents N] [--warehouse W]
#include "sale/sale_context.h"
#include "sale/sale_posting.h"
#include "shell/number_locale.h"
#include "shell/shell_services.h"
#include "wholesale/wholesale_document.h"
#include "wholesale/wholesale_opening.h"
#include "wholesale/wholesale_posting.h"
#include "wholesale/wholesale_totals.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>

namespace {

// Flushed after each line, because output to a pipe is held in a buffer and a process stopped
// midway would lose the lines it had already printed.
void out(const QString& line) {
  std::printf("%s\n", line.toUtf8().constData());
  std::fflush(stdout);
}

}  // namespace

// The exit code tells only whether the database held: a shell::DbError gives 1, while a document
// that ends in "failed" still leaves 0. A caller has to count the "posted" lines to know that
// every document went through.
int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  shell::keepPointInNumbers();
  QCommandLineParser parser;
  parser.addOption({QStringLiteral("home"), QStringLiteral("folder"), QStringLiteral("F")});
  parser.addOption({QStringLiteral("database"), QStringLiteral("file"), QStringLiteral("D")});
  parser.addOption({QStringLiteral("host"), QStringLiteral("server"), QStringLiteral("H")});
  parser.addOption({QStringLiteral("password"), QStringLiteral("password"), QStringLiteral("P")});
  parser.addOption({QStringLiteral("documents"), QStringLiteral("count"), QStringLiteral("N"), QStringLiteral("1")});
  parser.addOption({QStringLiteral("warehouse"), QStringLiteral("key"), QStringLiteral("W"), QStringLiteral("1")});
  parser.process(application);

  shell::Db db;
  shell::ConnectionParams params;
  params.databaseName = parser.value(QStringLiteral("database"));
  params.hostName = parser.value(QStringLiteral("host"));
  // Set only when given, so that without the option the password ConnectionParams starts with
  // stays in force.
  if (parser.isSet(QStringLiteral("password"))) params.password = parser.value(QStringLiteral("password"));
  try {
    db.open(params);
    shell::ShellServices services{db};
    services.logs = shell::Logs(parser.value(QStringLiteral("home")));
    services.session.user_name = QStringLiteral("Кладовщик-1");
    services.session.rights = 7;
    shell::Settings& s = services.settings;
    s.nowar = true;
    s.firm = QStringLiteral("1");
    s.sklad = parser.value(QStringLiteral("warehouse"));
    s.okrug = 2;
    // Nobody sits at this desk: messages are printed behind "told ", so they cannot be counted as
    // "posted" lines, and every question put through the second callback is answered No.
    sale::SaleContext context{services, [](const QString& text) { out(QStringLiteral("told ") + text); },
                              [](const QString&) { return false; }};
    // Text that is no number gives 0 here, so the loop does not run and the drill ends with 0 and
    // no "posted" line.
    const int documents = parser.value(QStringLiteral("documents")).toInt();
    for (int number = 0; number < documents; ++number) {
      wholesale::WholesaleDocument document;
      wholesale::openNewDocument(context, document);
      // The client is set after openNewDocument, so it stands whatever the opening put there.
      document.clientId = 3;
      document.clientName = QStringLiteral("ООО Опт");
      // Each document takes 3 of goods 5 and 1.5 of goods 6. opt_server_test.cpp works out its
      // final balance from the 3, so a change here must be made there too.
      for (const auto& [goods, quantity] : {std::pair{5, "3"}, std::pair{6, "1.5"}}) {
        const int row = document.appendLine();
        document.setCell(row, wholesale::ColGoods, QString::number(goods));
        document.setCell(row, wholesale::ColName, QStringLiteral("Товар %1").arg(goods));
        document.setCell(row, wholesale::ColQuantity, QString::fromLatin1(quantity));
        document.setCell(row, wholesale::ColPrice, QStringLiteral("100"));
        // Called once the row's goods, quantity and price are all in place.
        wholesale::OnCalcDS(db, document, row);
      }
      // Another desk winning every attempt leaves the document written and
      // unposted, and the operator posts it again: the drill does, a few times.
      for (int press = 1;; ++press) {
        const wholesale::PostingResult result = wholesale::ProvedRaschod_opt(context, document);
        if (result.status == wholesale::PostingStatus::Posted) {
          out(QStringLiteral("posted %1 %2").arg(document.opt_doc_id).arg(result.attempts));
          break;
        }
        // Another press is made only after a posting that failed with all its
        // sale::kPostingAttempts used up; any other status, or a failure before that, ends the
        // document at once. With every attempt lost each time, presses 1 to 4 print "again" and
        // the fifth prints "failed". The attempts printed after "posted" are those of the last
        // press alone.
        if (result.status != wholesale::PostingStatus::Failed || result.attempts < sale::kPostingAttempts ||
            press >= 5) {
          out(QStringLiteral("failed %1").arg(static_cast<int>(result.status)));
          break;
        }
        out(QStringLiteral("again %1").arg(document.opt_doc_id));
      }
    }
  } catch (const shell::DbError& error) {
    // A database error drops the documents still to come; the lines already printed for earlier
    // ones stand.
    out(QStringLiteral("error ") + error.text());
    return 1;
  }
  return 0;
}
