// A desk without a screen that cuts a database at a date, for the drills that stop it dead at each step:
//   trim_drill --database D --archive A --cut YYYY-MM-DD --today YYYY-MM-DD [--no-backup-before]
// The backup before, the cut, the backup and restore after; prints "trimmed", "refused <text>" or "failed <text>".
#include "admin/trimming.h"
#include "shell/number_locale.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>

namespace {

int say(const char* word, const QString& text, int code) {
  std::printf("%s %s\n", word, text.toUtf8().constData());
  std::fflush(stdout);
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  shell::keepPointInNumbers();
  QCommandLineParser parser;
  for (const char* name : {"database", "archive", "cut", "today"})
    parser.addOption(QCommandLineOption(QString::fromLatin1(name), QString(), QStringLiteral("value")));
  parser.addOption(QCommandLineOption(QStringLiteral("no-backup-before")));
  parser.process(application);
  shell::ConnectionParams params;
  params.databaseName = parser.value(QStringLiteral("database"));
  params.password = QStringLiteral("quartzfog");
  shell::Db db;
  try {
    db.open(params);
  } catch (const std::exception& error) {
    return say("failed", QString::fromLocal8Bit(error.what()), 2);
  }
  const admin::BackupSettings settings{parser.value(QStringLiteral("archive")), true, false};
  if (!parser.isSet(QStringLiteral("no-backup-before"))) {
    admin::BackupListener quiet;
    const admin::BackupOutcome before = admin::backupBeforeTrimming(db, settings, quiet);
    if (!before.ok) return say("failed", before.message, 1);
  }

  admin::TrimInput input = admin::trimInputTexts(shell::MessageTable());
  input.cut = QDate::fromString(parser.value(QStringLiteral("cut")), Qt::ISODate);
  input.today = QDate::fromString(parser.value(QStringLiteral("today")), Qt::ISODate);
  input.runTime = QTime(9, 30);
  input.firm = QStringLiteral("1");
  input.user = QStringLiteral("admin");
  input.progressEvery = 2;
  // The cut on a connection of its own, as the window runs it.
  admin::TrimOutcome outcome;
  {
    shell::Db own;
    own.open(params);
    outcome = admin::trimDatabase(own, input);
  }
  if (!outcome.ok()) return say("refused", outcome.message, 1);
  const admin::BackupOutcome after = admin::backupAndRestoreTrimmed(db, settings, {});
  if (!after.ok) return say("failed", after.message, 1);
  return say("trimmed", after.backupFile, 0);
}
