/*
 * Starts a child process with a chosen environment and later gathers its exit and output into a
 * DeskRun. The caller holds the pointer from startDesk until finish, which deletes it, so finish
 * is called once per process.
 */
#include "support/desk_process.h"

#include <QProcessEnvironment>

namespace testsupport {

int DeskRun::count(const QString& prefix) const {
  int n = 0;
  for (const QString& line : lines) n += line.startsWith(prefix) ? 1 : 0;
  return n;
}

QProcess* startDesk(const QString& program, const QStringList& arguments, const QString& killAt) {
  auto* process = new QProcess;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // Removed first, so that a kill step in the test's own environment does not reach a desk started
  // without one.
  environment.remove(QStringLiteral("DERADO7RE_KILL_AT"));
  if (!killAt.isEmpty()) environment.insert(QStringLiteral("DERADO7RE_KILL_AT"), killAt);
  process->setProcessEnvironment(environment);
  process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
  process->start(program, arguments);
  return process;
}

DeskRun finish(QProcess* process, int msecs) {
  DeskRun run;
  // waitForFinished also returns false for a process that has already ended, so the state decides
  // whether to kill.
  if (!process->waitForFinished(msecs) && process->state() != QProcess::NotRunning) {
    process->kill();
    process->waitForFinished(10000);
  }
  run.status = process->exitStatus();
  run.code = process->exitCode();
  run.lines = QString::fromUtf8(process->readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
  delete process;
  return run;
}

}  // namespace testsupport
