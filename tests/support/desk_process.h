// A desk drill process run by a test: started with a kill step, finished with its exit and output lines.
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <string>

namespace testsupport {

struct DeskRun {
  QProcess::ExitStatus status = QProcess::NormalExit;
  int code = -1;
  QStringList lines;

  int count(const QString& prefix) const;
  std::string text() const { return lines.join(u'\n').toStdString(); }
};

// `program` with `arguments`; `killAt` names the step it stops dead at
// (DERADO7RE_KILL_AT), none when empty. Its errors go to the test's own.
QProcess* startDesk(const QString& program, const QStringList& arguments, const QString& killAt = QString());

// Waits for the process (five minutes, or `msecs`, at most), reads its
// output and deletes it; one still running then is killed and reports a
// crash.
DeskRun finish(QProcess* process, int msecs = 300000);

}  // namespace testsupport
