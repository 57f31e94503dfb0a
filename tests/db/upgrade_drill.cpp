// A program start without a screen for the drills: connects to a database file or a server and brings its schema
// up as the program does at connect, saying yes to the upgrade.
//
//   upgrade_drill --database D [--host H --password P] --backup F [--log L] [--desk N]
//
// It prints "told <text>" for the question, "wait <text>" for every wait for other attachments, and at the end
// "outcome <number> found <version> reached <version>" and "message <text>"; a replace of the database that a
// stop cut short, finished before it connects, is told by "swap <text>". Refused at connect while another
// desk's upgrade holds a server's database, it prints "refused <text>" and tries again, as a seller would.
#include "admin/backup.h"
#include "admin/schema_upgrade.h"
#include "shell/database_hold.h"
#include "shell/database_swap.h"
#include "shell/logs.h"
#include "shell/number_locale.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QThread>
#include <cstdio>

namespace {

void out(const QString& line) {
  std::printf("%s\n", line.toUtf8().constData());
  std::fflush(stdout);
}

class SayingListener : public admin::SchemaUpgradeListener {
 public:
  bool confirm(const QString& text) override {
    out(QStringLiteral("told ") + QString(text).replace(u'\n', u' '));
    return true;
  }
  bool waitForOthers(const QString& text) override {
    out(QStringLiteral("wait ") + QString(text).replace(u'\n', u' '));
    QThread::msleep(200);
    return ++waits_ < 600;  // two minutes, then it gives up as an operator would
  }
  void progress(const QString&, int, int) override {}

 private:
  int waits_ = 0;
};

}  // namespace

int main(int argc, char* argv[]) {
  QCoreApplication application(argc, argv);
  shell::keepPointInNumbers();
  QCommandLineParser parser;
  const QCommandLineOption database(QStringLiteral("database"), QStringLiteral("database"), QStringLiteral("path"));
  const QCommandLineOption host(QStringLiteral("host"), QStringLiteral("server"), QStringLiteral("host"));
  const QCommandLineOption password(QStringLiteral("password"), QStringLiteral("password"), QStringLiteral("text"),
                                    QStringLiteral("quartzfog"));
  const QCommandLineOption backup(QStringLiteral("backup"), QStringLiteral("backup folder"), QStringLiteral("folder"));
  const QCommandLineOption log(QStringLiteral("log"), QStringLiteral("event log folder"), QStringLiteral("folder"));
  const QCommandLineOption desk(QStringLiteral("desk"), QStringLiteral("this desk's name"), QStringLiteral("name"));
  parser.addOptions({database, host, password, backup, log, desk});
  parser.process(application);

  shell::ConnectionParams params;
  params.databaseName = parser.value(database);
  params.hostName = parser.value(host);
  params.password = parser.value(password);
  // As the program does at connect: what a stopped upgrade or restore left beside the database goes first.
  if (params.hostName.isEmpty()) admin::removeRestoreLeftover(params.databaseName);
  const shell::SwapRecovery swap = shell::finishInterruptedSwap(params, {}, parser.value(backup));
  if (swap.found) out(QStringLiteral("swap ") + QString(swap.message).replace(u'\n', u' '));
  if (swap.found && !swap.finished) return 2;
  shell::Db db;
  for (int attempt = 1;; ++attempt) {
    try {
      // As the program: no look inside while an upgrade holds its lock.
      if (shell::upgradeLockHeld(params)) throw shell::DbError({}, {}, QStringLiteral("shutdown"));
      db.open(params);
      break;
    } catch (const shell::DbError& error) {
      bool released = false;
      shell::ShutdownOwner owner = shell::ShutdownOwner::LiveUpgrade;
      const QString held = shell::explainShutdown(params, error.serverMessage(), released, &owner);
      if (released) continue;
      // As the program: only a live upgrade is waited for.
      if (held.isEmpty() || owner != shell::ShutdownOwner::LiveUpgrade || attempt == 600) {
        out(QStringLiteral("message ") + (held.isEmpty() ? error.text() : held));
        return 2;
      }
      out(QStringLiteral("refused ") + QString(held).replace(u'\n', u' '));
      QThread::msleep(200);
    }
  }
  const shell::Logs logs(parser.value(log));
  admin::SchemaUpgradeOptions options;
  options.backupFolder = parser.value(backup);
  options.desk = parser.value(desk);
  if (parser.isSet(log)) options.log = &logs;
  SayingListener listener;
  const admin::SchemaResult result = admin::bringSchemaUp(db, options, listener);
  out(QStringLiteral("outcome %1 found %2 reached %3")
          .arg(static_cast<int>(result.outcome))
          .arg(result.found)
          .arg(result.reached));
  out(QStringLiteral("message ") + QString(result.message).replace(u'\n', u' '));
  return result.usable() ? 0 : 1;
}
