// The event log and the operations log: appending, rotation and deletion.
#pragma once

#include <QDateTime>
#include <QString>
#include <QtGlobal>
#include <functional>

namespace shell {

// The two plain-text logs of the program folder: the event log
// "derado7RE.log" (a time stamp and an event, joined by ";") and the
// operations log "derado7RE_P.log" (lines its writers build whole).
// UTF-8 without a byte-order mark, CR LF after every line, append only.
// A log is opened for each line and closed at once, so two copies of the
// program in one folder interleave whole lines. A log is never worth
// stopping the caller's work: a lost line is told once per log file to the
// sink set by setLogFailureSink, and the caller goes on.
class Logs {
 public:
  static constexpr qint64 kEventLogMoveLimit = 10'000;
  static constexpr qint64 kOperationsLogMoveLimit = 100'000;
  static constexpr qint64 kDeleteLimit = 10'000'000;

  // An empty folder means the program folder, looked up at each call.
  explicit Logs(const QString& folder = QString());

  // One line a + ";" + b to the event log. False when the line is lost.
  bool WriteLog(const QString& a, const QString& b) const;
  // One line s to the operations log. False when the line is lost.
  bool WriteLogP(const QString& s) const;

  // Start-up: a log past its limit moves into the archive folder, typed as
  // the settings hold it ("D:\arch\", "/srv/arch", "arch"); a bare drive
  // ("c:\", the default) means the folder "archive" beside the logs, made
  // when a log is to move. An existing archive copy is never replaced; the
  // log then stays and grows, as it does when a typed folder is missing.
  void rotate(const QString& archFolder) const;
  // The archive folder the setting names, with a trailing slash; `standIn`
  // tells that it is the folder "archive" in place of a bare drive, which
  // the program makes itself.
  QString archiveFolder(const QString& archFolder, bool* standIn = nullptr) const;
  // Exit command: each log past 10,000,000 bytes is deleted.
  void deletelog() const;

  QString eventLogPath() const;
  QString operationsLogPath() const;

 private:
  QString folder() const;

  QString folder_;
};

// Where the first lost line of each log file is told ("Журнал … не
// записывается: недостаточно места на диске …"); later losses of the same
// file are not told again in this run. An empty function tells nobody.
void setLogFailureSink(std::function<void(const QString& text)> sink);

// "YY-MM-DD hh:mm:ss", the first text of every event-log line.
QString logTimeStamp(const QDateTime& moment = QDateTime::currentDateTime());

// The logs of the program folder, for callers that hold no Logs object.
bool WriteLog(const QString& a, const QString& b);
bool WriteLogP(const QString& s);
void deletelog();

}  // namespace shell
